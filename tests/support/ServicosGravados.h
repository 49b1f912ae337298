/*
 * Each override appends one line, its name and then its arguments, to `chamadas` and returns the
 * answer field set by the test, so a test can check both the order of calls and how the code
 * reacts to refusals or failures. `executaOculto` reports success on every call, and `criaAtalho`
 * also keeps the whole shortcut.
 */
#pragma once
// The operating system's services for tests: records every call, in order, and answers as the
// test sets it, without starting or ending anything.

#include "ServicosSistema.h"

#include <QList>
#include <QStringList>

class ServicosGravados : public ServicosSistema
{
public:
    bool ExecutaComoAdministrador(const QString &arquivo, const QString &parametros) override
    {
        chamadas << QStringLiteral("ExecutaComoAdministrador %1 %2").arg(arquivo, parametros);
        return elevacaoAceita;
    }
    bool executaOculto(const QString &programa) override
    {
        chamadas << QStringLiteral("executaOculto ") + programa;
        return true;
    }
    bool criaAtalho(const Atalho &atalho) override
    {
        chamadas << QStringLiteral("criaAtalho ") + atalho.nome;
        atalhos << atalho;
        return atalhoCriado;
    }
    void FinalizaProcesso(const QString &nome, bool terminar) override
    {
        chamadas << QStringLiteral("FinalizaProcesso %1 %2").arg(nome, terminar ? u"true" : u"false");
    }
    QString instalaServico(const QString &programa) override
    {
        chamadas << QStringLiteral("instalaServico ") + programa;
        return falhaInstalaServico;
    }
    QString iniciaServico(const QString &servico) override
    {
        chamadas << QStringLiteral("iniciaServico ") + servico;
        return falhaIniciaServico;
    }

    // Answers.
    bool elevacaoAceita = false;
    // Returned by `criaAtalho` after the shortcut has been recorded.
    bool atalhoCriado = true;
    // Returned unchanged by `instalaServico`.
    QString falhaInstalaServico;
    // Returned unchanged by `iniciaServico`.
    QString falhaIniciaServico;

    // The lines appear in the order the calls were made.
    QStringList chamadas;
    QList<Atalho> atalhos;
};
