#pragma once
// Validation of an installation code: asks the central server for the terminal record of the
// code, keeps it in TEmpresa and shows it on the merchant or the company page.

#include "InicioSessao.h"
#include "ModeloAssistente.h"
#include "TelaAssistente.h"
#include "Transmissao.h"

enum class ResultadoValidacao {
    CodigoVazio,
    FalhaConexao,        // connection or logon failed
    FalhaConsulta,       // the query failed
    CodigoInvalido,      // no terminal for the code
    CadastroNaoMostrado, // a record of a kind that no page shows
    Credenciado,         // shown on PCredenciado
    Firma,               // shown on PFirma
};

// The business-line text of a RAMO code; empty for an unknown code (case-sensitive).
QString TextoRamo(const QString &codigo);
// The display name of a managing company; empty (not null) for an unknown code.
QString NomeDaMarca(const QString &codigo);

class ValidacaoCodigo
{
public:
    ValidacaoCodigo(ModeloAssistente &modelo, TT &link, TelaAssistente &tela, const InicioSessao &inicio);

    ResultadoValidacao BValidarClick();
    // Clears what a previous validation left: the record, the record pages and their fields.
    void Limpar();
    // Sets NomeMarca from the managing-company code, and the default installation folder with it.
    void Atualizar_Layout(const QString &codigo);

private:
    ResultadoValidacao valida();
    void mostraCredenciado();
    void mostraFirma();
    QString campo(const char *nome) const;

    ModeloAssistente &m_modelo;
    TT &m_link;
    TelaAssistente &m_tela;
    const InicioSessao &m_inicio;
};
