#pragma once
// The long Base64 values of a data packet decoded while its text is still arriving. The link
// hands the text over as it deciphers it, and each long run of whole Base64 groups that opens an
// attribute value is decoded at once into the bytes it stands for and taken out of the text: the
// text never holds a program file's Base64 whole, and once its last piece is in, the program's
// bytes are decoded already. The packet reader (LePacoteXml) puts each run back in its place.

#include <QByteArray>
#include <QList>

// A run of whole Base64 groups taken out of a packet's text, decoded: it sat right before the
// character `posicao` points at.
struct TrechoBase64
{
    const char *posicao;
    QByteArray bytes;
};

class DecodificacaoAntecipada
{
public:
    // A value's run shorter than this many characters stays in the text.
    static constexpr qsizetype kMinimo = 16 * 1024;

    // `tamanhoPrevisto`: the most the whole text (runs included) can come to, so that a run's
    // bytes get their room at once.
    explicit DecodificacaoAntecipada(qsizetype tamanhoPrevisto, qsizetype minimo = kMinimo);

    // Looks at what has been appended to `texto` since the last call (what was there before
    // stays as this left it) and takes the long runs out of it.
    void compacta(QByteArray &texto);
    // The runs taken out, placed in the final text.
    QList<TrechoBase64> trechos(const QByteArray &texto) const;

private:
    // Follows the value that opens at m_valor as far as the text goes; false while it may go on.
    bool segueValor(QByteArray &texto);

    struct Trecho
    {
        qsizetype posicao;
        QByteArray bytes;
    };
    QList<Trecho> m_trechos;
    qsizetype m_previsto;
    qsizetype m_minimo;
    qsizetype m_visto = 0;       // the text has been looked at up to here
    qsizetype m_valor = -1;      // where the value being followed opens, after its quote; -1: none
    qsizetype m_conferidos = 0;  // groups of that value, in the text, known to be of the alphabet
    bool m_trechoAberto = false; // the last run taken out is this value's
    qsizetype m_removidos = 0;   // characters taken out of the text so far
};
