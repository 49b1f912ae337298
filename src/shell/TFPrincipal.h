#pragma once
// The main window: hosts the wizard, the status bar with its clock and the progress bar, and is
// the server link's window. Its creation sets the session's start values and may restart the
// program with administrator rights.

#include "ConexaoAssistente.h"
#include "Espelho.h"
#include "InicioSessao.h"
#include "InstalacaoProduto.h"
#include "JanelaLink.h"
#include "ModeloAssistente.h"
#include "PaginaQuorvex.h"
#include "PaginasAssistente.h"
#include "TelaAssistente.h"
#include "ValidacaoCodigo.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class JvWizard;
class Plataforma;
class QLabel;
class QProgressBar;
class QStatusBar;
class TT;

class TFPrincipal : public QMainWindow, public JanelaLink, public TelaAssistente
{
    Q_OBJECT
public:
    // `argumentos` is the command line (program name first); only the first parameter is read.
    TFPrincipal(Plataforma &plataforma, ServicosSistema &sistema, const QStringList &argumentos,
                QWidget *parent = nullptr);
    ~TFPrincipal() override;

    // Attaches the server link, created after the window; the wizard's actions need it.
    void usaLink(TT &link);

    const InicioSessao &inicio() const { return m_inicio; }
    ModeloAssistente &modelo() { return m_modelo; }
    // The elevated restart asked this instance to end.
    bool encerrando() const { return m_encerrando; }
    QString textoPainel(int painel) const;
    QProgressBar *Progresso() const { return m_progresso; }
    JvWizard *JvWizard1() const { return m_wizard; }

    // JanelaLink and TelaAssistente.
    void defineStatus(int painel, const QString &texto) override;
    void defineProgresso(int posicao, int maximo) override;
    void mostraAviso(const Aviso &aviso) override;
    void conectou() override;
    void desconectou() override;
    void CarregaConfiguracao() override;
    void RecebeMensagem() override;
    void executaOculto(const QString &programa) override;
    void encerraAplicacao() override;
    void camposMudaram() override;
    void focaCodigo() override;

private:
    void FormCreate(const QStringList &argumentos);
    void reiniciaComoAdministrador(const QString &parametro);
    void THoraTimer();
    void JvWizard1CancelButtonClick();
    void BValidarClick();
    void BInstalaClick();
    void EPastaEscolhe();
    QWidget *barraInferior();

    Plataforma &m_plataforma;
    ServicosSistema &m_sistema;
    InicioSessao m_inicio;
    ModeloAssistente m_modelo;
    Espelho m_espelho;
    PaginasAssistente m_paginas;
    PaginaQuorvex m_paginaQuorvex;
    JvWizard *m_wizard;
    QStatusBar *m_status;
    QList<QLabel *> m_paineis;
    QProgressBar *m_progresso;
    QTimer THora;
    std::unique_ptr<ValidacaoCodigo> m_validacao;
    std::unique_ptr<ConexaoAssistente> m_conexao;
    std::unique_ptr<InstalacaoProduto> m_instalacao;
    bool m_encerrando = false;
};
