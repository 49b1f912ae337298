#include "Envelope.h"

#include "Cifra.h"
#include "Log.h"
#include "Textos.h"

#include <QRandomGenerator>

#include <algorithm>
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

// Where a piece of a layer's text lies.
struct Peca
{
    bool daChave;
    qsizetype inicio;
    qsizetype tamanho;
};

// The pieces of a layer written with a key and an enciphered text of these lengths: each takes
// its length, or what is left of its text.
QList<Peca> pecasAoGravar(const Camada &camada, qsizetype tamanhoChave, qsizetype tamanhoCifra)
{
    QList<Peca> pecas;
    qsizetype naChave = 0;
    qsizetype naCifra = 0;
    qsizetype posicao = 0;
    for (const Trecho &t : camada.arranjo) {
        qsizetype &usado = t.daChave ? naChave : naCifra;
        const qsizetype disponivel = (t.daChave ? tamanhoChave : tamanhoCifra) - usado;
        const qsizetype tamanho = t.tamanho == kResto ? disponivel : qMin<qsizetype>(t.tamanho, disponivel);
        pecas.append({t.daChave, posicao, tamanho});
        usado += tamanho;
        posicao += tamanho;
    }
    return pecas;
}

// The pieces of a layer's text read back: the rest of the enciphered text is what the fixed
// pieces leave, and a text too short cuts the pieces at its end.
QList<Peca> pecasAoLer(const Camada &camada, qsizetype tamanhoTexto)
{
    qsizetype fixos = 0;
    for (const Trecho &t : camada.arranjo)
        fixos += t.tamanho == kResto ? 0 : t.tamanho;
    QList<Peca> pecas;
    qsizetype posicao = 0;
    for (const Trecho &t : camada.arranjo) {
        const qsizetype pedido = t.tamanho == kResto ? qMax<qsizetype>(0, tamanhoTexto - fixos) : t.tamanho;
        const qsizetype tamanho = qMin(pedido, tamanhoTexto - posicao);
        pecas.append({t.daChave, posicao, tamanho});
        posicao += tamanho;
    }
    return pecas;
}

// The enciphered text of a layer is worked on in one run that ends where its last piece ends, so
// that its bulk (the last piece) never moves: the pieces before that one sit right before it.
struct Cifra
{
    qsizetype inicio;
    qsizetype tamanhoAntes; // the enciphered pieces before the last
    qsizetype tamanho;
};

Cifra cifraDasPecas(const QList<Peca> &pecas)
{
    const auto ultima = std::find_if(pecas.rbegin(), pecas.rend(), [](const Peca &p) { return !p.daChave; });
    qsizetype antes = 0;
    for (auto p = pecas.begin(); p != std::prev(ultima.base()); ++p)
        antes += p->daChave ? 0 : p->tamanho;
    return {ultima->inicio - antes, antes, antes + ultima->tamanho};
}

// Each layer but the innermost holds hexadecimal digits and key characters, ASCII: the layers are
// written one byte a character, the enciphered text straight into its place.
template <typename Dentro>
QByteArray gravaCamada(const Camada &camada, QStringView chave, Dentro dentro)
{
    const QList<Peca> pecas = pecasAoGravar(camada, chave.size(), dentro.isEmpty() ? 0 : 2 + 2 * dentro.size());
    const Cifra cifra = cifraDasPecas(pecas);
    QByteArray texto(pecas.last().inicio + pecas.last().tamanho, Qt::Uninitialized);
    CifraHexEm(dentro, chave, quint8(QRandomGenerator::global()->bounded(256)), texto.data() + cifra.inicio);
    // The pieces before the last enciphered one, from the run's start, go to their places.
    const QByteArray antes = texto.sliced(cifra.inicio, cifra.tamanhoAntes);
    qsizetype naChave = 0;
    qsizetype naCifra = 0;
    for (const Peca &p : pecas) {
        if (p.daChave) {
            for (qsizetype i = 0; i < p.tamanho; ++i)
                texto[p.inicio + i] = char(chave[naChave++].unicode());
        } else if (naCifra < cifra.tamanhoAntes) {
            std::copy_n(antes.constData() + naCifra, p.tamanho, texto.data() + p.inicio);
            naCifra += p.tamanho;
        }
    }
    return texto;
}

// The units of a layer's text being read: QString units, or Latin-1 bytes.
char *unidades(QByteArray &texto) { return texto.data(); }
char16_t *unidades(QString &texto) { return reinterpret_cast<char16_t *>(texto.data()); }
QString textoDe(QByteArrayView latin1) { return QString::fromLatin1(latin1); }
QStringView textoDe(QStringView texto) { return texto; }

// A layer read in its own buffer: the key's pieces taken out, the enciphered pieces brought
// together before the last of them, and the text inside deciphered over the buffer's front.
// QString units throughout, or Latin-1 bytes where the whole file is Latin-1 (its keys are then
// too, and so is every text deciphered under them).
template <typename Texto>
bool leCamada(const Camada &camada, Texto &texto)
{
    const QList<Peca> pecas = pecasAoLer(camada, texto.size());
    const Cifra cifra = cifraDasPecas(pecas);
    QString chave;
    Texto antes;
    for (const Peca &p : pecas) {
        if (p.daChave)
            chave += textoDe(texto.sliced(p.inicio, p.tamanho));
        else if (antes.size() < cifra.tamanhoAntes)
            antes += texto.sliced(p.inicio, p.tamanho);
    }
    auto *buffer = unidades(texto);
    std::copy_n(unidades(antes), antes.size(), buffer + cifra.inicio);
    const qsizetype lidos = DecifraHexEm(buffer + cifra.inicio, cifra.tamanho, chave, buffer);
    if (lidos < 0)
        return false;
    texto.truncate(lidos);
    return true;
}

template <typename Texto>
bool leCamadas(Texto &texto)
{
    for (auto camada = kCamadas.rbegin(); camada != kCamadas.rend(); ++camada) {
        if (!leCamada(*camada, texto))
            return false;
    }
    return true;
}

bool latin1(QStringView texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

QString GravaConfiguracao(QStringView texto)
{
    QByteArray camadaAtual = gravaCamada(kCamadas.front(), TextoAleatorio(kCamadas.front().tamanhoChave), texto);
    for (auto camada = kCamadas.begin() + 1; camada != kCamadas.end(); ++camada)
        camadaAtual = gravaCamada(*camada, TextoAleatorio(camada->tamanhoChave), QByteArrayView(camadaAtual));
    return QString::fromLatin1(camadaAtual);
}

std::optional<QString> LeConfiguracao(QStringView arquivo)
{
    std::optional<QString> texto;
    if (latin1(arquivo)) {
        QByteArray bytes = arquivo.toLatin1();
        if (leCamadas(bytes))
            texto = QString::fromLatin1(bytes);
    } else {
        QString unidades = arquivo.toString();
        if (leCamadas(unidades))
            texto = std::move(unidades);
    }
    if (!texto)
        GravaLog(QStringLiteral("Arquivo corrompido solicite suporte Veltra Erro F01"));
    return texto;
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
