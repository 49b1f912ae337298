#pragma once
// The running operating system's services: one source file per system (POSIX, Windows).

#include "ServicosSistema.h"

class ServicosDoSistema : public ServicosSistema
{
public:
    bool ExecutaComoAdministrador(const QString &arquivo, const QString &parametros) override;
    bool executaOculto(const QString &programa) override;
    bool criaAtalho(const Atalho &atalho) override;
    void FinalizaProcesso(const QString &nome, bool terminar) override;
    QString instalaServico(const QString &programa) override;
    QString iniciaServico(const QString &servico) override;
};
