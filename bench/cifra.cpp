// Throughput of the cipher on 1 MiB and 16 MiB texts, side by side with memcpy of the same bytes,
// and the time of an envelope write+read of a 64 KiB configuration text.
// Throughput always counts the plain text's bytes, whatever the operation reads or writes, and
// is taken from CPU time, best of three repetitions (the spread beside it): the machines it runs
// on are shared.

#include "Cifra.h"
#include "Envelope.h"
#include "MelhorDeRepeticoes.h"
#include "PaginaCodigo.h"

#include <QRandomGenerator>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr QStringView kChaveSessao = u"A1B2C3D4";
constexpr int kRepeticoes = 3;

// Codes 1 to 254 of the code page, as frames and configuration files carry them.
QByteArray textoDeTeste(qsizetype tamanho)
{
    QRandomGenerator gerador(4890);
    QByteArray bytes(tamanho, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(1 + gerador.bounded(254));
    return bytes;
}

// Text size of each throughput benchmark, by name.
std::map<std::string, qsizetype> &casos()
{
    static std::map<std::string, qsizetype> mapa;
    return mapa;
}

void registra(const std::string &operacao, qsizetype tamanho, std::function<void(benchmark::State &)> corpo)
{
    const std::string nome = operacao + "/" + std::to_string(tamanho >> 20) + "MiB";
    casos()[nome] = tamanho;
    benchmark::RegisterBenchmark(nome.c_str(), [corpo, tamanho](benchmark::State &estado) {
        corpo(estado);
        estado.SetBytesProcessed(estado.iterations() * tamanho);
    })->Unit(benchmark::kMillisecond)->Repetitions(kRepeticoes);
}

void registraCifra(qsizetype tamanho)
{
    const QByteArray texto8 = textoDeTeste(tamanho);
    const QString texto = De8Bits(texto8);

    registra("memcpy", tamanho, [texto8](benchmark::State &estado) {
        QByteArray destino(texto8.size(), Qt::Uninitialized);
        for (auto _ : estado) {
            std::memcpy(destino.data(), texto8.constData(), size_t(texto8.size()));
            benchmark::DoNotOptimize(destino.data());
            benchmark::ClobberMemory();
        }
    });
    registra("CodificaHex_C", tamanho, [texto](benchmark::State &estado) {
        for (auto _ : estado)
            benchmark::DoNotOptimize(CodificaHex(u"C", texto, kChaveCifra));
    });
    registra("CodificaHex_D", tamanho, [texto](benchmark::State &estado) {
        const QString cifrado = *CodificaHex(u"C", texto, kChaveCifra);
        for (auto _ : estado)
            benchmark::DoNotOptimize(CodificaHex(u"D", cifrado, kChaveCifra));
    });
    registra("CifraQuadro", tamanho, [texto8](benchmark::State &estado) {
        for (auto _ : estado)
            benchmark::DoNotOptimize(CifraQuadro(kChaveSessao, texto8));
    });
    // The receiver hands its frame over (moved in), and DecifraQuadro deciphers it in place;
    // the copy that stands for the received frame is made outside the timing.
    registra("DecifraQuadro", tamanho, [texto8](benchmark::State &estado) {
        const QByteArray quadro = CifraQuadro(kChaveSessao, texto8);
        for (auto _ : estado) {
            estado.PauseTiming();
            QByteArray recebido(quadro.constData(), quadro.size());
            estado.ResumeTiming();
            benchmark::DoNotOptimize(DecifraQuadro(kChaveSessao, std::move(recebido)));
        }
    });
}

void registraEnvelope()
{
    const QString texto = De8Bits(textoDeTeste(64 * 1024));
    benchmark::RegisterBenchmark("Envelope_grava_le/64KiB", [texto](benchmark::State &estado) {
        for (auto _ : estado)
            benchmark::DoNotOptimize(LeConfiguracao(GravaConfiguracao(texto)));
    })->Unit(benchmark::kMillisecond)->Repetitions(kRepeticoes);
}

// "1/12.3" for a fraction, "1.00" for memcpy itself.
std::string razao(double r)
{
    char texto[32];
    if (r >= 0.995)
        std::snprintf(texto, sizeof texto, "%.2f", r);
    else
        std::snprintf(texto, sizeof texto, "1/%.1f", 1 / r);
    return texto;
}

// MB/s and the ratio to memcpy of the same size, from the best repetitions; the spread is how
// much slower the worst repetition was.
void resume(const TemposDasRepeticoes &tempos)
{
    std::printf("\n%-28s %12s %12s %12s\n", "operation", "MB/s", "x memcpy", "spread");
    for (const std::string &nome : tempos.nomes()) {
        const auto caso = casos().find(nome);
        if (caso == casos().end()) {
            std::printf("%-28s %9.2f ms per round trip (spread %.0f%%)\n", nome.c_str(), tempos.melhor(nome) * 1e3,
                        tempos.espalhamento(nome));
            continue;
        }
        const double mbs = caso->second / tempos.melhor(nome) / 1e6;
        const std::string referencia = "memcpy" + nome.substr(nome.find('/'));
        const std::string vezes = tempos.tem(referencia)
                                      ? razao(tempos.melhor(referencia) / tempos.melhor(nome))
                                      : std::string();
        std::printf("%-28s %12.1f %12s %11.0f%%\n", nome.c_str(), mbs, vezes.c_str(), tempos.espalhamento(nome));
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (qsizetype mebibytes : {1, 16})
        registraCifra(mebibytes << 20);
    registraEnvelope();
    return RodaBenchmarks(argc, argv, resume);
}
