#pragma once
// The payroll export: turns what the employees of a company owe for one closing into the file its
// payroll system imports, in the company's layout. Every outcome is a message on the link's
// window (caption "Orbita"); the result tells whether the run ended with "Geração concluida.".

#include "Geracao.h"

bool GeraArquivo(TT &T, const PedidoFolha &pedido);

inline bool GeraArquivo(TT &T, const QString &VFechamento, const QString &VFirma, const QString &VDiretorio, int Layout,
                        bool Pago)
{
    return GeraArquivo(T, PedidoFolha{VFechamento, VFirma, VDiretorio, Layout, Pago});
}
