#pragma once
// The fields and rows of a dataset: what both packet forms carry. A row holds one value per
// field, in field order; an invalid QVariant is NULL.

#include "Campo.h"

#include <QList>
#include <QVariant>

struct Tabela
{
    QList<Campo> campos;
    QList<QVariantList> linhas;

    // Index of the field, names compared without regard to case; -1 when there is none.
    int indiceCampo(QStringView nome) const;
    // The width a Texto column needs: its declared width, or its longest value when longer.
    int larguraNecessaria(int coluna) const;
    // Whether an Inteiro column holds a value outside the 32-bit range.
    bool inteiroLargo(int coluna) const;
    // Whether the value (not NULL) is outside the 32-bit range.
    static bool inteiroLargo(const QVariant &valor);
};
