#pragma once
// Reads an XML data packet (DATAPACKET → METADATA → FIELDS/FIELD, PARAMS → ROWDATA/ROW) into a
// table, forgiving in what it accepts: names in any case, unknown elements and attributes,
// missing optional attributes, nested-table fields (left out), anything after the end tag.
// Rows the packet marks as superseded originals or deleted (RowState & 3) are left out.

#include "DecodificacaoAntecipada.h"
#include "Tabela.h"

#include <QByteArrayView>
#include <QString>

// False, with the reason in *erro, when the packet is malformed; *tabela is then untouched.
// `trechos`: Base64 runs taken out of the packet's text as it arrived (DecodificacaoAntecipada);
// the result is what the packet with them in place gives.
bool LePacoteXml(QByteArrayView pacote, Tabela *tabela, QString *erro, QList<TrechoBase64> trechos = {});
