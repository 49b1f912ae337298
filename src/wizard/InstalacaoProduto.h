#pragma once
// "Instalar Sistema": installs the product of the validated terminal record into the installation
// folder: the program from the central server, its enciphered configuration file, the desktop
// shortcut or (for the card-integration module) the service, then tells the server.

#include "InicioSessao.h"
#include "ModeloAssistente.h"
#include "ProdutosInstalacao.h"
#include "ServicosSistema.h"
#include "TelaAssistente.h"
#include "Transmissao.h"

enum class ResultadoInstalacao {
    SemRegistro,      // no validated record
    FalhaConexao,     // connection or logon failed
    FalhaPasta,       // a folder could not be created
    FalhaDownload,    // the ARQUIVO request failed
    FalhaArquivo,     // the program, its configuration file or the shortcut could not be written
    FalhaServico,     // the module's service could not be registered or started
    TipoSemProduto,   // a terminal type outside the product table: nothing installed
    FalhaConfirmacao, // CONFTERMRM failed; the files stay
    Concluida,
};

class InstalacaoProduto
{
public:
    InstalacaoProduto(ModeloAssistente &modelo, TT &link, TelaAssistente &tela, ServicosSistema &sistema,
                      const InicioSessao &inicio);

    ResultadoInstalacao BInstalaClick();

private:
    ResultadoInstalacao instala();
    ResultadoInstalacao instalaProduto(const Produto &produto);
    ResultadoInstalacao gravaPrograma(const QString &caminho);
    ResultadoInstalacao gravaConfiguracao(const Produto &produto, const QString &caminho);
    ResultadoInstalacao instalaServico(const CaminhosProduto &caminhos);
    bool criaPasta(const QString &pasta);
    ResultadoInstalacao falha(ResultadoInstalacao resultado, const Aviso &aviso);
    Aviso erro(const QString &texto) const;
    QString campo(const char *nome) const;

    ModeloAssistente &m_modelo;
    TT &m_link;
    TelaAssistente &m_tela;
    ServicosSistema &m_sistema;
    const InicioSessao &m_inicio;
};
