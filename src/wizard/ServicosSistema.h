#pragma once
// What the wizard's actions need from the operating system, without any window: elevated and
// hidden starts, desktop shortcuts, ending processes by name, and the module's service. One
// implementation per operating system; tests record the calls.

#include <QString>

// A desktop shortcut: description, target program, its arguments, working folder and file name
// (without extension).
struct Atalho
{
    QString descricao;
    QString alvo;
    QString argumentos;
    QString pastaTrabalho;
    QString nome;

    bool operator==(const Atalho &) const = default;
};

class ServicosSistema
{
public:
    virtual ~ServicosSistema() = default;

    // Starts a program with administrator rights, without waiting; whether it was started.
    virtual bool ExecutaComoAdministrador(const QString &arquivo, const QString &parametros) = 0;
    // Starts a program with its window hidden, without waiting.
    virtual bool executaOculto(const QString &programa) = 0;
    // Creates (or replaces) a shortcut on the current user's desktop; whether it was saved.
    virtual bool criaAtalho(const Atalho &atalho) = 0;
    // Ends, when `terminar`, every running process whose executable name (or full executable
    // path) equals `nome` in any letter case.
    virtual void FinalizaProcesso(const QString &nome, bool terminar) = 0;
    // The service steps, each run with administrator rights and waited for (events keep running
    // meanwhile): the module program registers itself through its own switches, then the service
    // is started. Each returns an empty text when it succeeded, otherwise why it did not.
    virtual QString instalaServico(const QString &programa) = 0;
    virtual QString iniciaServico(const QString &servico) = 0;
};
