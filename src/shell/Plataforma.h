#pragma once
// What the wizard assumes of the operating system, behind one small interface: the elevated
// start, message boxes, the default beep, hidden programs, the desktop and its shortcuts, ending
// processes by name, and the module's service. PlataformaSistema is the real one; tests record.

#include "Aviso.h"

#include <QString>
#include <QWidget>

// A desktop shortcut: description, target program, its arguments, working folder and file name
// (without extension).
struct Atalho
{
    QString descricao;
    QString alvo;
    QString argumentos;
    QString pastaTrabalho;
    QString nome;
};

class Plataforma
{
public:
    virtual ~Plataforma() = default;

    // Starts a program with administrator rights (the shell's "runas" verb); returns whether the
    // system accepted the request.
    virtual bool ExecutaComoAdministrador(const QString &arquivo, const QString &parametros, QWidget *dono) = 0;
    // A modal message box; a null caption shows the platform's default one.
    virtual void mostraAviso(const Aviso &aviso, QWidget *dono) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool perguntaSimNao(const Aviso &aviso, QWidget *dono) = 0;
    virtual void bipePadrao() = 0;
    // Starts a program with its window hidden, without waiting.
    virtual bool executaOculto(const QString &programa) = 0;
    virtual QString pastaAreaTrabalho() = 0;
    // Creates (or replaces) a shortcut on the current user's desktop.
    virtual bool criaAtalho(const Atalho &atalho) = 0;
    // Ends, when `terminar`, every running process whose executable name equals `nome` in any
    // letter case.
    virtual void FinalizaProcesso(const QString &nome, bool terminar) = 0;
    // Registers a service program through its own installation switches, and starts a service.
    virtual bool instalaServico(const QString &programa, QWidget *dono) = 0;
    virtual bool iniciaServico(const QString &servico, QWidget *dono) = 0;
};

// The running system's implementation: one source file per operating system, plus the message
// boxes shared by all of them.
class PlataformaSistema : public Plataforma
{
public:
    bool ExecutaComoAdministrador(const QString &arquivo, const QString &parametros, QWidget *dono) override;
    void mostraAviso(const Aviso &aviso, QWidget *dono) override;
    bool perguntaSimNao(const Aviso &aviso, QWidget *dono) override;
    void bipePadrao() override;
    bool executaOculto(const QString &programa) override;
    QString pastaAreaTrabalho() override;
    bool criaAtalho(const Atalho &atalho) override;
    void FinalizaProcesso(const QString &nome, bool terminar) override;
    bool instalaServico(const QString &programa, QWidget *dono) override;
    bool iniciaServico(const QString &servico, QWidget *dono) override;
};
