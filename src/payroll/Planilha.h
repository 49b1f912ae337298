#pragma once
// The spreadsheet exports of the payroll files: a dataset written straight into an .xlsx file
// (libxlsxwriter). Floating-point and decimal columns become numbers, date and date-time columns
// dates, every other column its text; the columns are as wide as their longest content.

#include "ConjuntoDados.h"
#include "JanelaLink.h"

// Rows from row 1, no title row. On failure the export's own messages are shown (caption
// "Erro") and it returns false; the file is then not written.
bool ExportaPlanilha(ConjuntoDados &dados, const QString &arquivo, JanelaLink &janela);
// The same with the column titles (the field names) in row 1 and the rows from row 2.
bool ExportaPlanilhaComTitulos(ConjuntoDados &dados, const QString &arquivo, JanelaLink &janela);
