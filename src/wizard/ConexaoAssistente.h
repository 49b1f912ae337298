#pragma once
// The connection group of PCodigo: the arguments every connection of the wizard passes to the
// link, the known links of the radio buttons and the connection test.

#include "InicioSessao.h"
#include "ModeloAssistente.h"
#include "TelaAssistente.h"
#include "Transmissao.h"

// TT::Conectar's arguments from the connection fields and the session's start values.
ParametrosConexao ArgumentosConexao(const CamposConexao &campos, const InicioSessao &inicio);

class ConexaoAssistente
{
public:
    ConexaoAssistente(ModeloAssistente &modelo, TT &link, TelaAssistente &tela);

    // A radio button was selected: drop the open connection (the next request connects again)
    // and put the link's server host and port into the fields.
    void selecionaLink(LinkConhecido link);

    // "Teste": opens a plain TCP connection to the proxy, when both proxy fields are filled, or
    // else to the server; the link reports the outcome. A port that is not a number is reported
    // here and nothing else changes.
    void JvXPButton1Click();

private:
    ModeloAssistente &m_modelo;
    TT &m_link;
    TelaAssistente &m_tela;
};
