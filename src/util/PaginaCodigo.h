#pragma once
// The workstation's 8-bit code page (Windows-1252): every wire and file text crosses it.
// Each of the 256 byte values maps to exactly one character and back, so enciphered bytes
// survive a trip through text; a character the code page lacks becomes "?".

#include <QByteArray>
#include <QString>

QByteArray Para8Bits(QStringView texto);
QString De8Bits(QByteArrayView bytes);

// The 8-bit form kept as text, one character per byte (character code = byte value): how keys
// enter the frame cipher, whose key stream takes the low 8 bits of each key character.
QString Texto8Bits(QStringView texto);
