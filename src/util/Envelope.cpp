#include "Envelope.h"

#include "Cifra.h"
#include "Log.h"
#include "Textos.h"

#include <QRandomGenerator>

#include <array>
#include <initializer_list>

namespace {

// One stretch of a layer's text: a piece of the key or of the enciphered text. A length of -1
// is "the rest of the enciphered text".
struct Trecho
{
    bool daChave;
    int tamanho;
};

struct Camada
{
    int tamanhoChave;
    std::initializer_list<Trecho> arranjo;
};

constexpr bool K = true;
constexpr bool C = false;
constexpr int kResto = -1;

// Layers from the innermost (first written) to the outermost.
const std::array<Camada, 5> kCamadas = {{
    {55, {{C, kResto}, {K, 55}}},
    {89, {{K, 12}, {C, kResto}, {K, 77}}},
    {68, {{K, 25}, {C, 12}, {K, 43}, {C, kResto}}},
    {90, {{K, 3}, {C, 8}, {K, 20}, {C, 7}, {K, 5}, {C, 20}, {K, 62}, {C, kResto}}},
    {50, {{K, 50}, {C, kResto}}},
}};

QString junta(const Camada &camada, QStringView chave, QStringView cifra)
{
    QString texto;
    texto.reserve(chave.size() + cifra.size());
    qsizetype naChave = 0;
    qsizetype naCifra = 0;
    for (const Trecho &t : camada.arranjo) {
        if (t.daChave) {
            texto += chave.mid(naChave, t.tamanho);
            naChave += t.tamanho;
        } else {
            const QStringView parte = t.tamanho == kResto ? cifra.mid(naCifra) : cifra.mid(naCifra, t.tamanho);
            texto += parte;
            naCifra += parte.size();
        }
    }
    return texto;
}

struct Partes
{
    QString chave;
    QString cifra;
};

Partes separa(const Camada &camada, QStringView texto)
{
    qsizetype fixos = 0;
    for (const Trecho &t : camada.arranjo)
        fixos += t.tamanho == kResto ? 0 : t.tamanho;
    const qsizetype resto = qMax<qsizetype>(0, texto.size() - fixos);

    Partes partes;
    qsizetype posicao = 0;
    for (const Trecho &t : camada.arranjo) {
        const QStringView parte = texto.mid(posicao, t.tamanho == kResto ? resto : t.tamanho);
        (t.daChave ? partes.chave : partes.cifra) += parte;
        posicao += parte.size();
    }
    return partes;
}

} // namespace

QString GravaConfiguracao(QStringView texto)
{
    QString camadaAtual = texto.toString();
    for (const Camada &camada : kCamadas) {
        const QString chave = TextoAleatorio(camada.tamanhoChave);
        camadaAtual = junta(camada, chave, *CodificaHex(u"C", camadaAtual, chave));
    }
    return camadaAtual;
}

std::optional<QString> LeConfiguracao(QStringView arquivo)
{
    QString camadaAtual = arquivo.toString();
    for (auto camada = kCamadas.rbegin(); camada != kCamadas.rend(); ++camada) {
        const Partes partes = separa(*camada, camadaAtual);
        const std::optional<QString> decifrada = CodificaHex(u"D", partes.cifra, partes.chave);
        if (!decifrada) {
            GravaLog(QStringLiteral("Arquivo corrompido solicite suporte Veltra Erro F01"));
            return std::nullopt;
        }
        camadaAtual = *decifrada;
    }
    return camadaAtual;
}

Aviso AvisoArquivoCorrompido()
{
    return {QStringLiteral("Arquivo corrompido solicite suporte"), QStringLiteral("Veltra Erro F01"),
            IconeAviso::Erro};
}

QString TextoAleatorio(int n)
{
    static constexpr char16_t kAlfabeto[] = u"ABCDEFGHIJLMNOPQRSTUVXZWYZ0123456789";
    QString s = QString::number(10000000 + QRandomGenerator::global()->bounded(89999999));
    QString resultado;
    resultado.reserve(qMax(n, 0));
    for (int i = 0; i < n; ++i) {
        // s is always a whole number in plain digits, so its digits are its value.
        const long double x = DigitosParaNumero(s) * 0.9L;
        s = FormatoGeral(DigitosParaNumero(FormatoGeral(x)));
        int d = QStringView(s).chopped(1).right(2).toInt();
        if (d > 35)
            d /= 3;
        resultado += QChar(kAlfabeto[d]);
    }
    return resultado;
}
