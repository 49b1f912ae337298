/*
 * Writes a table as a little-endian binary packet: a 24-byte header, one descriptor per column, an
 * empty dataset property list, then every row. EscrevePacoteBinario runs an EscritorBinario, whose
 * escreve writes the header and then calls escreveDescritor for each field in order. Each
 * descriptor call also records in m_colunas the type word and length-prefix size that escreveLinha
 * and escreveValor use later, so every descriptor must be written before any row. All bytes gather
 * in one Saida; each row collects its values in a Saida of its own, so that its NULL bitmap can go
 * first.
 */
#include "PacoteBinario.h"

#include "PaginaCodigo.h"

#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace {

constexpr quint32 kAssinatura = 0xBDE01996;
constexpr quint16 kVersao = 1;
// The header fields written by escreve add up to this: 4+2+2+4+2+4+4+2 bytes, with the rows'
// offset in the last two, at byte 22.
constexpr quint32 kTamanhoCabecalho = 24;
constexpr quint32 kComMetadadosEInicioDasLinhas = 3;
// 64 digits packed two to a byte give 32 bytes; with the precision and sign/scale bytes a BCD
// value takes 34.
constexpr int kDigitosBcd = 64;
constexpr int kMaximoDecimaisBcd = 63;
constexpr qint64 kMsPorDia = 86400000;

enum Codigo : quint32 { Int = 1, UInt = 2, Bool = 3, Float = 4, Bcd = 5, Date = 6, Time = 7, TimeStamp = 8, Ansi = 9, Bytes = 11 };

// Type word: base code in bits 16-21, below it the value's size or, for a varying value, the
// size of its length prefix.
constexpr quint32 tipo(Codigo codigo, quint32 tamanho, bool variavel = false)
{
    // For example, tipo(Ansi, 2, true) gives (9 << 16) | 2 | 0x00400000 = 0x00490002.
    constexpr quint32 kVariavel = 0x00400000;
    return (quint32(codigo) << 16) | tamanho | (variavel ? kVariavel : 0);
}

constexpr quint32 kTipoBcd = tipo(Bcd, 2 + kDigitosBcd / 2);

// Little-endian appends.
class Saida
{
public:
    template <typename T>
    void numero(T valor)
    {
        // The bytes are stored little-endian on any host, then appended raw.
        const T le = qToLittleEndian(valor);
        m_dados.append(reinterpret_cast<const char *>(&le), sizeof le);
    }
    // A length prefix of `tamanho` bytes (1, 2 or 4), then the bytes.
    void comTamanho(QByteArrayView bytes, int tamanho)
    {
        if (tamanho == 1)
            numero(quint8(bytes.size()));
        else if (tamanho == 2)
            numero(quint16(bytes.size()));
        else
            numero(quint32(bytes.size()));
        m_dados.append(bytes);
    }
    void acrescenta(QByteArrayView bytes) { m_dados.append(bytes); }
    QByteArray &dados() { return m_dados; }

private:
    QByteArray m_dados;
};

void propriedadeNumero(Saida *saida, QByteArrayView nome, int valor)
{
    saida->comTamanho(nome, 1);
    // The value takes 2 bytes when it fits, so WIDTH 300 is written as UInt 2 and 70000 as UInt 4.
    if (valor <= 0xFFFF) {
        saida->numero(tipo(UInt, 2));
        saida->numero(quint16(valor));
    } else {
        saida->numero(tipo(UInt, 4));
        saida->numero(quint32(valor));
    }
}

// A text property: u16 length counting a trailing NUL, the text, the NUL.
void propriedadeTexto(Saida *saida, QByteArrayView nome, QByteArrayView texto)
{
    saida->comTamanho(nome, 1);
    saida->numero(tipo(Ansi, 2, true));
    // "Text" goes as length 5, then the four letters, then the NUL.
    saida->comTamanho(texto.toByteArray() + '\0', 2);
}

qint32 numeroDoDia(QDate data)
{
    // Days are counted so that 0001-01-01 is day 1; 0001-01-02 is day 2.
    return qint32(data.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1);
}

// The value as BCD: precision, sign bit and scale, then 64 digits in nibbles, high nibble
// first. nullopt when it does not fit.
std::optional<QByteArray> bcd(double valor, int decimais)
{
    if (!std::isfinite(valor) || decimais > kMaximoDecimaisBcd)
        return std::nullopt;
    // The absolute value with exactly `decimais` fractional digits; -12.5 with 2 decimals gives
    // "12.50".
    const QString texto = QString::number(std::fabs(valor), 'f', decimais);
    const qsizetype ponto = texto.indexOf(u'.');
    QString digitos = (ponto < 0 ? texto : texto.first(ponto));
    // Leading zeros of the integer part are dropped, so 0.05 with 2 decimals leaves the digits
    // "05", precision 2.
    while (digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    if (ponto >= 0)
        digitos += texto.sliced(ponto + 1);
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    if (digitos.size() > kDigitosBcd)
        return std::nullopt;

    QByteArray bytes(2 + kDigitosBcd / 2, '\0');
    // A value whose digits are all zero is never marked negative: -0.001 with 2 decimals gives
    // "00", positive.
    const bool negativo = valor < 0 && digitos.count(u'0') != digitos.size();
    bytes[0] = char(digitos.size());
    bytes[1] = char((negativo ? 0x80 : 0) | decimais);
    for (int i = 0; i < digitos.size(); ++i) {
        const int digito = digitos[i].digitValue();
        // Even digits go to the high nibble: "1250" gives the bytes 0x12, 0x50; the rest stay
        // zero.
        bytes[2 + i / 2] = char(bytes[2 + i / 2] | (i % 2 == 0 ? digito << 4 : digito));
    }
    return bytes;
}

// How a column is written: its type word and, for varying values, the length-prefix size.
struct Coluna
{
    quint32 tipo = 0;
    int prefixo = 0;
};

class EscritorBinario
{
public:
    explicit EscritorBinario(const Tabela &tabela) : m_tabela(tabela) {}
    QByteArray escreve();

private:
    void escreveDescritor(int indice);
    void escreveLinha(const QVariantList &linha);
    bool escreveValor(int indice, const QVariant &valor, Saida *saida) const;

    const Tabela &m_tabela;
    QList<Coluna> m_colunas;
    Saida m_saida;
};

QByteArray EscritorBinario::escreve()
{
    m_saida.numero(kAssinatura);
    m_saida.numero(kVersao);
    m_saida.numero(quint16(0));
    m_saida.numero(kTamanhoCabecalho);
    m_saida.numero(quint16(m_tabela.campos.size()));
    m_saida.numero(quint32(m_tabela.linhas.size()));
    m_saida.numero(kComMetadadosEInicioDasLinhas);
    m_saida.numero(quint16(0)); // offset of the rows, filled in below
    for (int i = 0; i < m_tabela.campos.size(); ++i)
        escreveDescritor(i);
    m_saida.numero(quint16(0)); // dataset properties
    // The rows start right after the descriptors and the property count; that size is patched in
    // at byte 22 as a u16.
    qToLittleEndian(quint16(m_saida.dados().size()), m_saida.dados().data() + 22);
    for (const QVariantList &linha : m_tabela.linhas)
        escreveLinha(linha);
    return m_saida.dados();
}

void EscritorBinario::escreveDescritor(int indice)
{
    const Campo &campo = m_tabela.campos[indice];
    Coluna coluna;
    QList<std::pair<QByteArray, int>> numeros;
    QByteArray subtipo;
    switch (campo.tipo) {
    case TipoCampo::Texto: {
        // The width is at least 1 and sets the prefix size: width 300 gives a 2-byte prefix, width
        // 100 a 1-byte one.
        const int largura = std::max(1, m_tabela.larguraNecessaria(indice));
        coluna.prefixo = largura < 255 ? 1 : largura < 65536 ? 2 : 4;
        coluna.tipo = tipo(Ansi, coluna.prefixo, true);
        numeros.append({"WIDTH", largura});
        break;
    }
    // The column takes 8 bytes only when the table says some value of it is beyond 32 bits.
    case TipoCampo::Inteiro: coluna.tipo = tipo(Int, m_tabela.inteiroLargo(indice) ? 8 : 4); break;
    case TipoCampo::Decimal:
        coluna.tipo = kTipoBcd;
        if (campo.largura > 0)
            numeros.append({"WIDTH", campo.largura});
        numeros.append({"DECIMALS", campo.decimais});
        break;
    case TipoCampo::Real: coluna.tipo = tipo(Float, 8); break;
    case TipoCampo::Logico: coluna.tipo = tipo(Bool, 2); break;
    case TipoCampo::Data: coluna.tipo = tipo(Date, 4); break;
    case TipoCampo::Hora: coluna.tipo = tipo(Time, 4); break;
    case TipoCampo::DataHora: coluna.tipo = tipo(TimeStamp, 8); break;
    case TipoCampo::Blob:
    case TipoCampo::Memo:
        coluna.prefixo = 4;
        coluna.tipo = tipo(Bytes, 4, true);
        subtipo = campo.tipo == TipoCampo::Memo ? "Text" : "Binary";
        break;
    }
    m_colunas.append(coluna);

    // The name is cut to 255 bytes so that its 1-byte length prefix can hold its size.
    m_saida.comTamanho(Para8Bits(campo.nome).left(255), 1);
    m_saida.numero(coluna.tipo);
    m_saida.numero(quint16(0)); // attributes
    // The property count includes SUBTYPE when there is one.
    m_saida.numero(quint16(numeros.size() + (subtipo.isEmpty() ? 0 : 1)));
    for (const auto &[nome, valor] : numeros)
        propriedadeNumero(&m_saida, nome, valor);
    if (!subtipo.isEmpty())
        propriedadeTexto(&m_saida, "SUBTYPE", subtipo);
}

// Row status, then two bits per column (NULL, unchanged) packed four columns a byte, then
// the values of the columns that are neither.
void EscritorBinario::escreveLinha(const QVariantList &linha)
{
    // Two bits per column, four columns a byte: 5 columns need 2 bytes.
    QByteArray nulos((m_colunas.size() + 3) / 4, '\0');
    Saida valores;
    for (int i = 0; i < m_colunas.size(); ++i) {
        // A value escreveValor cannot write, like a Decimal too long for BCD, is marked NULL as
        // well. Column 5 sets bit 2 of byte 1.
        if (!linha[i].isValid() || !escreveValor(i, linha[i], &valores))
            nulos[i / 4] = char(nulos[i / 4] | (1 << (2 * (i % 4))));
    }
    // The row status byte is always 0.
    m_saida.numero(quint8(0));
    m_saida.acrescenta(nulos);
    m_saida.acrescenta(valores.dados());
}

bool EscritorBinario::escreveValor(int indice, const QVariant &valor, Saida *saida) const
{
    const Coluna &coluna = m_colunas[indice];
    switch (m_tabela.campos[indice].tipo) {
    case TipoCampo::Texto: {
        const QByteArray texto = Para8Bits(valor.toString());
        // An empty text is stored as one NUL byte, as the native writer does.
        saida->comTamanho(texto.isEmpty() ? QByteArray(1, '\0') : texto, coluna.prefixo);
        return true;
    }
    case TipoCampo::Inteiro:
        // The low 16 bits of the type word hold the size chosen by escreveDescritor.
        if ((coluna.tipo & 0xFFFF) == 8)
            saida->numero(qint64(valor.toLongLong()));
        else
            saida->numero(qint32(valor.toLongLong()));
        return true;
    case TipoCampo::Decimal: {
        const std::optional<QByteArray> bytes = bcd(valor.toDouble(), m_tabela.campos[indice].decimais);
        if (bytes)
            saida->acrescenta(*bytes);
        return bytes.has_value();
    }
    case TipoCampo::Real: saida->numero(valor.toDouble()); return true;
    case TipoCampo::Logico: saida->numero(quint16(valor.toBool() ? 1 : 0)); return true;
    case TipoCampo::Data: saida->numero(numeroDoDia(valor.toDate())); return true;
    case TipoCampo::Hora: saida->numero(quint32(valor.toTime().msecsSinceStartOfDay())); return true;
    case TipoCampo::DataHora: {
        const QDateTime momento = valor.toDateTime();
        // Milliseconds since day 0 as a double: 0001-01-01 at midnight gives 86400000.
        saida->numero(double(numeroDoDia(momento.date()) * kMsPorDia + momento.time().msecsSinceStartOfDay()));
        return true;
    }
    case TipoCampo::Blob: saida->comTamanho(valor.toByteArray(), coluna.prefixo); return true;
    case TipoCampo::Memo: saida->comTamanho(Para8Bits(valor.toString()), coluna.prefixo); return true;
    }
    return false;
}

} // namespace

QByteArray EscrevePacoteBinario(const Tabela &tabela)
{
    return EscritorBinario(tabela).escreve();
}
