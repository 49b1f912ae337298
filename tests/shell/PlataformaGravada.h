#pragma once
// The desktop for tests: records message boxes, questions and beeps instead of showing them.

#include "Plataforma.h"

#include <QList>

class PlataformaGravada : public Plataforma
{
public:
    void mostraAviso(const Aviso &aviso, QWidget *) override { avisos << aviso; }
    bool perguntaSimNao(const Aviso &aviso, QWidget *) override
    {
        perguntas << aviso;
        return respostaSim;
    }
    void bipePadrao() override { ++bipes; }

    bool respostaSim = false;
    QList<Aviso> avisos;
    QList<Aviso> perguntas;
    int bipes = 0;
};
