#pragma once
// Base64 as the data packets carry blobs: whole groups of four characters decoded through
// tables, or eight groups at a time with wide vector instructions where the processor has them;
// many times faster than a general decoder on large program files.

#include <QtGlobal>

// Decodes whole groups of four characters into `saida`, three bytes a group, up to the first
// group with a character outside the alphabet; returns the number of groups decoded.
qsizetype DecodificaGruposBase64(const char *texto, qsizetype grupos, char *saida);

// How many whole groups, from the first, hold only alphabet characters.
qsizetype GruposBase64(const char *texto, qsizetype grupos);
