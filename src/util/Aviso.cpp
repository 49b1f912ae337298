/*
 * Flattens a message to one terminal line, with a non-empty caption put in front.
 */
#include "Aviso.h"

#include <QRegularExpression>

QString AvisoEmLinha(const Aviso &aviso)
{
    // CRLF is tried before CR, so "a\r\nb" becomes "a b" with one blank, not two.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QString texto = aviso.texto;
    texto.replace(quebra, QStringLiteral(" "));
    return aviso.titulo.isEmpty() ? texto : aviso.titulo + QStringLiteral(": ") + texto;
}
