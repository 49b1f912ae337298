#pragma once
// A main window for tests: records what the server link shows instead of showing it.

#include "JanelaLink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class JanelaGravadora : public JanelaLink
{
public:
    void defineStatus(int painel, const QString &texto) override
    {
        status.at(painel) = texto;
        if (painel == 3)
            historicoStatus3 << texto;
    }
    void defineProgresso(int posicao, int maximo) override
    {
        progressoPosicao = posicao;
        progressoMaximo = maximo;
    }
    void mostraAviso(const Aviso &aviso) override
    {
        avisos << aviso;
        if (aoMostrarAviso)
            aoMostrarAviso(aviso);
    }
    void conectou() override { ++conectouChamadas; }
    void desconectou() override { ++desconectouChamadas; }
    void CarregaConfiguracao() override { ++carregaConfiguracaoChamadas; }
    void RecebeMensagem() override { ++recebeMensagemChamadas; }
    void executaOculto(const QString &programa) override { executados << programa; }
    void encerraAplicacao() override
    {
        ++encerramentos;
        if (aoEncerrar)
            aoEncerrar();
    }

    std::array<QString, 5> status;
    QStringList historicoStatus3;
    int progressoPosicao = 0;
    int progressoMaximo = 0;
    QList<Aviso> avisos;
    // Runs while a message box would be open (a modal box lets events run).
    std::function<void(const Aviso &)> aoMostrarAviso;
    int conectouChamadas = 0;
    int desconectouChamadas = 0;
    int carregaConfiguracaoChamadas = 0;
    int recebeMensagemChamadas = 0;
    QStringList executados;
    int encerramentos = 0;
    // Runs where the application would end.
    std::function<void()> aoEncerrar;
};
