#pragma once
// A message for the user: what a modal message box shows. The GUI shows it in a dialog, tests
// record it and command-line tools print it. A null caption (not an empty one) means the
// platform's default caption.

#include <QString>

enum class IconeAviso { Nenhum, Informacao, Atencao, Erro, Pergunta };

struct Aviso
{
    QString texto;
    QString titulo;
    IconeAviso icone = IconeAviso::Nenhum;

    bool operator==(const Aviso &) const = default;
};

// One line for a terminal: "caption: text", each line break (CR, LF or CRLF) a blank;
// without a caption, the text alone.
QString AvisoEmLinha(const Aviso &aviso);
