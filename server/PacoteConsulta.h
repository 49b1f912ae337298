#pragma once
// The rows of an executed query as a client dataset, each column typed from the database's own
// column type: text (with its width), integers, fixed decimals (with their scale), floating
// point, logical values, dates, times, timestamps, text blobs and binary blobs.

#include "ConjuntoDados.h"

#include <QSqlQuery>

#include <optional>

// Reads every remaining row of `consulta` (already executed). More than `limiteLinhas` rows
// gives nullopt.
std::optional<ConjuntoDados> ConjuntoDaConsulta(QSqlQuery &consulta, int limiteLinhas);
