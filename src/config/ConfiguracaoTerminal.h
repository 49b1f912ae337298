#pragma once
// The configuration text of the five terminal programs: a run of "KEY=value-KEY" segments with
// nothing between them, built from the validated terminal record.

#include <QString>

enum class ProdutoTerminal { Venda, Gerencia, Firma, Entidade, Sindicato };

// The record fields that the texts carry.
struct DadosTerminal
{
    QString C_EMPRESA;
    QString C_TERMINAL;
    QString CHAVE;
    QString GERENCIADORA;
};

// `hostPadrao` is the default server host, the one the wizard itself starts with.
QString TextoConfiguracaoTerminal(ProdutoTerminal produto, const DadosTerminal &dados, const QString &hostPadrao);
