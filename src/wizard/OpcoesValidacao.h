#pragma once
// The command-line options that the tools without windows share: the installation code and the
// connection group's fields.

#include "ModeloAssistente.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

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
    QCommandLineOption m_codigo, m_host, m_porta, m_proxy, m_portaProxy, m_usuarioProxy, m_senhaProxy, m_autenticarProxy;
};
