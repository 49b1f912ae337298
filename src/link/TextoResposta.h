#pragma once
// Pieces of a deciphered reply text (one byte per character).

#include <QByteArray>

// Characters `de` to `ate` of a reply text, counted from 1; empty when the range is empty.
inline QByteArrayView Trecho(const QByteArray &texto, qsizetype de, qsizetype ate)
{
    de = qMax<qsizetype>(de, 1);
    ate = qMin(ate, texto.size());
    return ate < de ? QByteArrayView() : QByteArrayView(texto).sliced(de - 1, ate - de + 1);
}

// The data packet of an "SC" or "SF" reply: from the third character, length - 6 characters
// (the packet and the first character of the trailer).
inline QByteArrayView PacoteDe(const QByteArray &texto)
{
    return Trecho(texto, 3, texto.size() - 4);
}
