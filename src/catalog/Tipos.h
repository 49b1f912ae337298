#pragma once
// Shared types of the message catalog: the kind of program that raises a condition and one
// catalog entry.

#include <QStringView>
#include <QtGlobal>

// The kind of program of the network's software family that raises a condition.
enum class TPrograma : quint8 {
    PrNDF,
    PrAdministrador,
    PrOperadora,
    PrPDVVirtual,
    PrAssociacaoComercial,
    PrSindicatoPublico,
    PrFederacaoPublico,
    PrSindicatoPrivado,
    PrSite,
    PrSMS,
    PrConcentrador,
    PrBD_ZUZU,
    PrWebService,
    PrSmartphoneIOS,
    PrSmartphoneANDROID,
    PrSmartphoneWINDOWS,
    PrEmissor,
    PrEmpregador,
};

// One catalog entry. Its texts are constants of the catalog table and live as long as the program.
struct TMensagemErro
{
    qint32 Codigo = 0;
    QStringView Retorno;
    QStringView Descricao;
    QStringView Solucao;
    QStringView MensagemUsuario; // carriage returns (character 13) are line breaks
    QStringView Fonte;
    TPrograma Programa = TPrograma::PrNDF;
};

// The enumeration value's own name, such as "PrBD_ZUZU".
QStringView NomePrograma(TPrograma programa);
