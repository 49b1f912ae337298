#pragma once
// The platform for tests: records message boxes, questions, elevated starts and beeps instead of
// showing or starting anything.

#include "Plataforma.h"

#include <QList>
#include <QStringList>

class PlataformaGravada : public Plataforma
{
public:
    bool ExecutaComoAdministrador(const QString &arquivo, const QString &parametros, QWidget *) override
    {
        elevados << QStringList{arquivo, parametros};
        return false;
    }
    void mostraAviso(const Aviso &aviso, QWidget *) override { avisos << aviso; }
    bool perguntaSimNao(const Aviso &aviso, QWidget *) override
    {
        perguntas << aviso;
        return respostaSim;
    }
    void bipePadrao() override { ++bipes; }
    bool executaOculto(const QString &programa) override
    {
        ocultos << programa;
        return true;
    }
    QString pastaAreaTrabalho() override { return {}; }
    bool criaAtalho(const Atalho &) override { return false; }
    void FinalizaProcesso(const QString &, bool) override {}
    bool instalaServico(const QString &, QWidget *) override { return false; }
    bool iniciaServico(const QString &, QWidget *) override { return false; }

    bool respostaSim = false;
    QList<Aviso> avisos;
    QList<Aviso> perguntas;
    QList<QStringList> elevados;
    QStringList ocultos;
    int bipes = 0;
};
