#pragma once
// Writes a table as a binary data packet (the ".cds" form): a 24-byte header, one descriptor per
// column, no dataset properties, then the rows; little-endian throughout. Texts are written in
// the workstation's code page; a Texto column gets the width of its longest value when that is
// longer than its declared width.

#include "Tabela.h"

#include <QByteArray>

QByteArray EscrevePacoteBinario(const Tabela &tabela);
