#pragma once
// The on-disk form of every product configuration file: five layers of the hexadecimal cipher,
// each under a fresh random key spliced into the enciphered text, so the file carries all the
// keys needed to read it back.

#include "Aviso.h"

#include <QString>

#include <optional>

// The envelope text of a plain configuration text.
QString GravaConfiguracao(QStringView texto);

// The plain text of an envelope. A file that cannot be taken apart writes the corrupt-file line
// to the log and gives nullopt; the caller shows AvisoArquivoCorrompido() and changes nothing.
std::optional<QString> LeConfiguracao(QStringView arquivo);
Aviso AvisoArquivoCorrompido();

// `n` random characters of the key alphabet (no "K"; "Z" twice).
QString TextoAleatorio(int n);
