#pragma once
// The rows of an executed query as a client dataset's packet, each column typed from the
// database's own column type: text (with its width), integers, fixed decimals (with their scale),
// floating point, logical values, dates, times, timestamps, text blobs and binary blobs. The rows
// are written into the packet as they are fetched, never held as values.

#include "ClienteFirebird.h"
#include "EscritorPacoteXml.h"

#include <optional>

struct LimitesConsulta
{
    int linhas = 0;        // most rows
    qsizetype bytes = 0;   // most bytes of the packet's rows
};

enum class FalhaConsulta { Nenhuma, Linhas, Bytes, Erro };

// Reads every remaining row of `consulta` (already executed) into a packet and closes its rows.
// Past a limit, or when fetching a row fails (errors of a SELECT often show only then, in
// *status), gives nullopt and the reason in *falha.
std::optional<EscritorPacoteXml> PacoteDaConsulta(Firebird::Instrucao &consulta, LimitesConsulta limites,
                                                  FalhaConsulta *falha, Firebird::Status *status);
