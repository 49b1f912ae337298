#pragma once
// The wizard's screen for tests: records message boxes, refreshes and focus requests.

#include "TelaAssistente.h"

#include <QList>

class TelaGravada : public TelaAssistente
{
public:
    void mostraAviso(const Aviso &aviso) override { avisos << aviso; }
    void camposMudaram() override { ++atualizacoes; }
    void focaCodigo() override { ++focosNoCodigo; }

    QList<Aviso> avisos;
    int atualizacoes = 0;
    int focosNoCodigo = 0;
};
