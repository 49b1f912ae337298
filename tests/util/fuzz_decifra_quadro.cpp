// Arbitrary bytes as a frame under an arbitrary key: DecifraQuadro must neither fail nor read or
// write out of bounds. The same input, made printable, also goes through CifraQuadro and must
// come back unchanged.
//
// Input: one byte n, then n UTF-16 key units (2n bytes), two bytes of time, one seed byte, the frame.

#include "Cifra.h"

#include <QTime>

#include <cstdint>
#include <cstdlib>

namespace {

struct Leitor
{
    const uint8_t *dados;
    size_t restantes;

    uint8_t byte()
    {
        if (!restantes)
            return 0;
        --restantes;
        return *dados++;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    Leitor leitor{dados, tamanho};
    QString chave(leitor.byte() % 24, Qt::Uninitialized);
    for (QChar &c : chave) {
        const uint8_t alto = leitor.byte();
        c = QChar(char16_t(alto << 8 | leitor.byte()));
    }
    const uint8_t horaAlta = leitor.byte();
    const QTime hora = QTime::fromMSecsSinceStartOfDay(((horaAlta << 8 | leitor.byte()) * 1319) % 86400000);
    const quint8 semente = leitor.byte();
    const QByteArray quadro(reinterpret_cast<const char *>(leitor.dados), qsizetype(leitor.restantes));

    const QByteArray decifrado = DecifraQuadro(chave, quadro);
    if (decifrado.size() > qMax<qsizetype>(0, (quadro.size() - 8) / 2))
        std::abort();

    QByteArray texto = quadro;
    for (char &c : texto)
        c = char(' ' + uint8_t(c) % 95);
    const QByteArray cifrado = CifraQuadroComSemente(chave, texto, hora, semente);
    if (cifrado.size() != (texto.isEmpty() ? 8 : 10 + 2 * texto.size()) || DecifraQuadro(chave, cifrado) != texto)
        std::abort();
    return 0;
}
