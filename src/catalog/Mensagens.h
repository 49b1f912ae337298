#pragma once
// The message catalog: a constant table with one slot for every code from CodigoMinimo to
// CodigoMaximo, generated at build time from mensagens.txt. It needs no start-up work.

#include "Tipos.h"

#include <array>

inline constexpr qint32 CodigoMinimo = -700;
inline constexpr qint32 CodigoMaximo = 1200;
inline constexpr std::size_t QuantidadeSlots = CodigoMaximo - CodigoMinimo + 1;

// The slot of code c is MensagensErro[c - CodigoMinimo]. A filled slot carries its own code;
// an unfilled one holds the empty entry (Codigo 0, empty texts, PrNDF).
extern const std::array<TMensagemErro, QuantidadeSlots> MensagensErro;

// The entry in the slot of the code; the empty entry for a code outside the table.
const TMensagemErro &MensagemDoCodigo(qint64 codigo);

// Whether the catalog holds an entry for the code. The slot of 0 counts: its entry is empty by
// definition, not unfilled.
bool TemMensagem(qint64 codigo);
