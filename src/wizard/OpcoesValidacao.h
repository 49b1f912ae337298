#pragma once
// What the tools without windows share: the options of the installation code and the connection
// group's fields, and the exit status of a validation.

#include "ModeloAssistente.h"
#include "OpcoesConexao.h"
#include "ValidacaoCodigo.h"

class OpcoesValidacao
{
public:
    // The help texts show the model's current connection values as the defaults.
    explicit OpcoesValidacao(const ModeloAssistente &modelo);

    void acrescentaA(QCommandLineParser &parser) const;
    bool temCodigo(const QCommandLineParser &parser) const { return parser.isSet(m_codigo); }
    // Puts the code and the connection options into the model.
    void aplica(const QCommandLineParser &parser, ModeloAssistente &modelo) const;

private:
    QCommandLineOption m_codigo;
    OpcoesConexao m_conexao;
};

// Exit status: 0 record shown, 1 usage (an empty code too), 2 connection or logon failed,
// 3 validation failed (query failed, invalid code, a record that no page shows).
inline constexpr int SaidaUso = 1;
inline constexpr int SaidaConexao = 2;
inline constexpr int SaidaValidacao = 3;
int StatusDaValidacao(ResultadoValidacao resultado);
