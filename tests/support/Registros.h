/*
 * Builds "SC" replies that carry a single terminal record, plus the command a wizard sends to ask
 * for a code. `respostaRegistro` turns an ordered list of name and value pairs into one row, and
 * each pair becomes a text column. The two record builders give complete field lists for the two
 * kinds of registration, and tests override only the values they vary.
 */
#pragma once
// Terminal records as the central server answers "CONSTERMRM", for the wizard's tests.

#include "Ligacao.h"

#include <QList>
#include <utility>

using CamposRegistro = QList<std::pair<const char *, QString>>;

// An "SC" reply with one row of text fields, in the given order.
inline QByteArray respostaRegistro(const CamposRegistro &campos)
{
    // Each field becomes a 60-wide text column in list order, so {"CNPJ", "123"} gives a CNPJ
    // column and "123" in the same position of the row.
    QList<Campo> definicao;
    QVariantList linha;
    for (const auto &[nome, valor] : campos) {
        definicao << texto(nome, 60);
        linha << valor;
    }
    return respostaSC(definicao, {linha});
}

inline CamposRegistro registroCredenciado(const QString &tipo, const QString &gerenciadora = QStringLiteral("S"),
                                          const QString &cnpj = QStringLiteral("12345678000190"),
                                          const QString &ramo = QStringLiteral("F"))
{
    // The bank fields appear only in this kind of record, and the type is a free parameter.
    return {{"C_TERMINAL", QStringLiteral("123")},  {"CADASTRO", QStringLiteral("C")},
            {"TIPO", tipo},                         {"GERENCIADORA", gerenciadora},
            {"C_EMPRESA", QStringLiteral("77")},    {"CHAVE", QStringLiteral("ABC123")},
            {"RAZAO", QStringLiteral("FARMÁCIA BOA SAÚDE LTDA")},
            {"FANTASIA", QStringLiteral("BOA SAÚDE")},
            {"IE", QStringLiteral("123456")},       {"CNPJ", cnpj},
            {"FONE", QStringLiteral("1132345678")}, {"ENDERECO", QStringLiteral("RUA DAS FLORES")},
            {"NUMERO", QStringLiteral("10")},       {"BAIRRO", QStringLiteral("CENTRO")},
            {"CEP", QStringLiteral("01234567")},    {"CIDADE", QStringLiteral("SÃO PAULO")},
            {"RAMO", ramo},                         {"BANCO", QStringLiteral("BANCO UM")},
            {"AGENCIA", QStringLiteral("1234")},    {"D_AGENCIA", QStringLiteral("5")},
            {"CONTA", QStringLiteral("98765")},     {"D_CONTA", QStringLiteral("0")}};
}

inline CamposRegistro registroFirma(const QString &cadastro, const QString &cnpj = QStringLiteral("12345678901"))
{
    // CADASTRO and TIPO both take `cadastro`; contact and day fields replace the bank ones.
    return {{"C_TERMINAL", QStringLiteral("456")},  {"CADASTRO", cadastro},
            {"TIPO", cadastro},                     {"GERENCIADORA", QStringLiteral("M")},
            {"C_EMPRESA", QStringLiteral("88")},    {"CHAVE", QStringLiteral("XYZ789")},
            {"RAZAO", QStringLiteral("INDÚSTRIA ALFA SA")},
            {"FANTASIA", QStringLiteral("ALFA")},   {"IE", QStringLiteral("999")},
            {"CNPJ", cnpj},                         {"FONE", QStringLiteral("1140001000")},
            {"ENDERECO", QStringLiteral("AV BRASIL")}, {"NUMERO", QStringLiteral("500")},
            {"BAIRRO", QStringLiteral("JARDIM")},   {"CEP", QStringLiteral("04567000")},
            {"CIDADE", QStringLiteral("SANTOS")},   {"CONTATO", QStringLiteral("MARIA")},
            {"FONE_CONTATO", QStringLiteral("1140002000")},
            {"E_MAIL", QStringLiteral("rh@alfa.example")},
            {"D_FECHAMENTO", QStringLiteral("20")}, {"D_PAGAMENTO", QStringLiteral("5")}};
}

// The command message of a validation of `codigo`, as the peer deciphers it.
inline QByteArray pedidoDoCodigo(const QString &codigo)
{
    // The code is brought to ten characters with spaces by Preenche before the trailer, matching
    // what the peer deciphers.
    return tc("CONSTERMRM" + Preenche(codigo, u" ", false, 10).toLatin1() + " G_V_P");
}
