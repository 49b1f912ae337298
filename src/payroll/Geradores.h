#pragma once
// The payroll generators, one per layout or company format. Each runs after the choice and the
// folder and closing checks; it throws Parada to stop with a message.

#include "Geracao.h"

using Gerador = void (*)(Geracao &);

// The P_FIRMA_FUNCI part of the net-pay requests: "FROM P_FIRMA_FUNCI (" F "," C "," P ") P  ".
QString FirmaFunci(const Geracao &g);
// The first purchase of the closing with the closing's date ("Q2"): columns DATA and D_FECHAMENTO.
QString PrimeiraVendaEFechamento(const Geracao &g);
// The trailer of the header-detail-trailer files: the detail count, the total in cents, the line
// count (details plus header and trailer) and "2".
QString Rodape(int detalhes, qint64 centavos);
// The net pay by CPF of layouts 3 and 9, with a three-character code from the layout's settings.
void LiquidoPorCpf(Geracao &g, const QString &codigo, const QString &arquivo);

// Net pay by layout number, from the server's P_FIRMA_FUNCI.
void Layout1(Geracao &g);
void Layout2(Geracao &g);
void Layout3(Geracao &g);
void Layout10(Geracao &g);
void Layout11(Geracao &g);
void Layout12(Geracao &g);
void Layout13(Geracao &g);
void Layout14(Geracao &g);
void Layout15(Geracao &g);
void Layout16(Geracao &g);
void Layout17(Geracao &g);
void Layout18(Geracao &g);
void Layout19(Geracao &g);
void Layout20(Geracao &g);
void Layout21(Geracao &g);
void Layout22(Geracao &g);
void Layout23(Geracao &g);
void Layout24(Geracao &g);
void Layout25(Geracao &g);

// Net pay in company-specific formats.
void FarmaciaEMercado(Geracao &g);     // 123, 125, 1020, 6031, 5408, 5426, 6034, 6035, 7039-7041
void PastasFarmaciaSupermercado(Geracao &g); // 91 to 94
void CabecalhoDetalheRodape(Geracao &g);     // 126
void MatriculaEValor(Geracao &g);            // 591
void RegistrosDatados(Geracao &g);           // 215, 226, 258

// From the sales of the closing.
void Layout4(Geracao &g);
void Layout5(Geracao &g);
void Layout6(Geracao &g);
void Layout7(Geracao &g);
void Layout8(Geracao &g);
void Layout9(Geracao &g);
void RemessaPorConvenio(Geracao &g);         // 1071, 1072
void ValoresSeparadosPorVirgula(Geracao &g); // 1131
void CpfEValor(Geracao &g);                  // 1963

// The generator for a layout and a company code: layouts 1 to 15 and 17 first, then the company
// codes, then layouts 16 and 18 to 25; null when there is none. A company code that is not a
// number stops the export once the company codes are looked at.
Gerador EscolheGerador(int layout, const QString &firma);
