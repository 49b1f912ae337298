#pragma once
// The connection options shared by the command-line tools: the server's host and port and the
// proxy (host, port, user, password, authentication), read into the connection fields.

#include "ModeloAssistente.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

class OpcoesConexao
{
public:
    // The defaults shown in the help and taken when an option is not given.
    explicit OpcoesConexao(const CamposConexao &padrao);

    void adicionaA(QCommandLineParser &parser) const;
    void aplica(const QCommandLineParser &parser, CamposConexao &campos) const;

private:
    QCommandLineOption m_host;
    QCommandLineOption m_porta;
    QCommandLineOption m_proxy;
    QCommandLineOption m_portaProxy;
    QCommandLineOption m_usuarioProxy;
    QCommandLineOption m_senhaProxy;
    QCommandLineOption m_autenticarProxy;
};
