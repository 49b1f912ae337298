#pragma once
// Writes a table as an XML data packet in the native writer's shape: the prolog, two spaces,
// then the whole packet on one line. The result is 8-bit text: ASCII and characters
// 0xA0-0xFF as single bytes, every other character as a decimal reference, so that it passes
// the link's cipher unchanged and reads back as the same text.

#include "Tabela.h"

#include <QByteArray>

QByteArray EscrevePacoteXml(const Tabela &tabela);
