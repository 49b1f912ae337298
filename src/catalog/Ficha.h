#pragma once
// What support staff read about one code: the entry as six "Field: value" lines, or
// "Codigo: N" and "sem mensagem" when the catalog has no entry for the code.

#include <QString>

// Each line ends with a line feed; a carriage return inside a text is written as the two
// characters \r so that every field stays on its own line.
QString FichaDoCodigo(qint64 codigo);
