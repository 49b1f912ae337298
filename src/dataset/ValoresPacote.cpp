/*
 * Converts between the text of XML data packet values and typed QVariants in both directions, and
 * maps fieldtype names to TipoCampo and back. LeValor sends Blob text to the Base64 path and sends
 * numbers, dates and times to parsers that split the text into runs of digits. EscreveValor writes
 * dates and times through textoData and textoHora, whose formats those parsers read back. Base64
 * is decoded in two parts: every four-character group except the last goes through
 * DecodificaGruposBase64, and the last group, with its padding, goes through Qt's decoder.
 * LeBlobContinuado reuses both parts to finish a value whose first groups were decoded earlier.
 */
#include "ValoresPacote.h"

#include "Base64.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cctype>

namespace {

bool ehDigito(QChar c)
{
    // Only ASCII 0–9 count, so any other character, including other scripts' digits, separates
    // runs in gruposDeDigitos.
    return c >= u'0' && c <= u'9';
}

bool temDigito(QStringView texto)
{
    return std::any_of(texto.begin(), texto.end(), ehDigito);
}

// Position of the first of the characters in the text, or -1.
qsizetype primeiroDe(QStringView texto, QStringView caracteres)
{
    const auto achado = std::find_if(texto.begin(), texto.end(), [caracteres](QChar c) { return caracteres.contains(c); });
    return achado == texto.end() ? -1 : achado - texto.begin();
}

// The runs of digits of the text; every other character separates them.
QList<QStringView> gruposDeDigitos(QStringView texto)
{
    QList<QStringView> grupos;
    qsizetype inicio = -1;
    // The loop runs one step past the end so that a run reaching the end of the text is still
    // closed: "12:30" gives "12" and "30".
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        const bool digito = i < texto.size() && ehDigito(texto[i]);
        if (digito && inicio < 0) {
            inicio = i;
        } else if (!digito && inicio >= 0) {
            grupos.append(texto.sliced(inicio, i - inicio));
            inicio = -1;
        }
    }
    return grupos;
}

// The first `tamanho` digits, padded on the right with zeros ("25" as milliseconds is 250).
int comZerosADireita(QStringView digitos, int tamanho)
{
    // left() keeps at most `tamanho` digits, so "1234" read as milliseconds is 123, and an empty
    // run pads to "000", which is 0.
    return digitos.left(tamanho).toString().leftJustified(tamanho, u'0').toInt();
}

// "YYYYMMDD", or year, month and day with any separators ("2024-03-15").
QDate leData(QStringView texto)
{
    const QList<QStringView> grupos = gruposDeDigitos(texto);
    // A single eight-digit run is the compact form: "20240315" splits into 2024, 03 and 15.
    if (grupos.size() == 1 && grupos[0].size() == 8) {
        const QStringView d = grupos[0];
        return QDate(d.first(4).toInt(), d.sliced(4, 2).toInt(), d.sliced(6).toInt());
    }
    // QDate gives an invalid date for out-of-range parts, so "2024-13-01" fails here even though
    // its shape matches.
    if (grupos.size() == 3 && grupos[0].size() <= 4 && grupos[1].size() <= 2 && grupos[2].size() <= 2)
        return QDate(grupos[0].toInt(), grupos[1].toInt(), grupos[2].toInt());
    return {};
}

// "HH:MM:SSmmm" (the digits after the second colon are seconds × 1000 + milliseconds, a shorter
// run padded on the right), "HH:MM", "HH:MM:SS.mmm" or "HHMMSS[mmm]". A zone offset is ignored.
QTime leHora(QStringView texto)
{
    // Cuts the text at the first sign or Z, so "12:30:00-03:00" is read as "12:30:00".
    const qsizetype zona = primeiroDe(texto, u"-+Zz");
    const QList<QStringView> g = gruposDeDigitos(zona < 0 ? texto : texto.first(zona));
    // Checks that every run except the last has at most `maximo` digits; each branch checks the
    // last run itself. It is only called once g has at least two runs, so g.end() - 1 is valid.
    auto limitado = [&g](int maximo) {
        return std::all_of(g.begin(), g.end() - 1, [maximo](QStringView d) { return d.size() <= maximo; });
    };
    int h = 0, m = 0, s = 0, ms = 0;
    // Compact form: "1230" is 12:30, and "123045250" is 12:30:45 plus 250 ms. A run of five digits
    // matches no branch and fails.
    if (g.size() == 1 && (g[0].size() == 4 || g[0].size() >= 6)) {
        h = g[0].first(2).toInt();
        m = g[0].sliced(2, 2).toInt();
        if (g[0].size() >= 6) {
            s = g[0].sliced(4, 2).toInt();
            ms = comZerosADireita(g[0].sliced(6), 3);
        }
    } else if ((g.size() == 2 || g.size() == 3) && limitado(2) && g.last().size() <= (g.size() == 2 ? 2 : 5)) {
        h = g[0].toInt();
        m = g[1].toInt();
        if (g.size() == 3) {
            const int milesimos = comZerosADireita(g[2], 5);
            s = milesimos / 1000;
            ms = milesimos % 1000;
        }
    } else if (g.size() == 4 && limitado(2)) {
        h = g[0].toInt();
        m = g[1].toInt();
        s = g[2].toInt();
        ms = comZerosADireita(g[3], 3);
    } else {
        return {};
    }
    // An out-of-range part such as hour 25 makes the QTime invalid, which callers treat as a
    // failure.
    return QTime(h, m, s, ms);
}

// "YYYYMMDDTHH:MM:SSmmm" or only the date (midnight); a space may stand for the "T".
QDateTime leDataHora(QStringView texto)
{
    const qsizetype t = primeiroDe(texto, u"Tt ");
    const QDate data = leData(t < 0 ? texto : texto.first(t));
    const QTime hora = t < 0 ? QTime(0, 0) : leHora(texto.sliced(t + 1));
    if (!data.isValid() || !hora.isValid())
        return {};
    // Built in UTC, as ValorDoTipo does, so no local zone shifts the wall-clock time read from the
    // packet.
    return QDateTime(data, hora, Qt::UTC);
}

bool ehEspaco(char c)
{
    // Cast to unsigned char because std::isspace is undefined for negative char values other than
    // EOF.
    return std::isspace(static_cast<unsigned char>(c));
}

QByteArray semEspacos(QByteArrayView texto)
{
    QByteArray limpo;
    limpo.reserve(texto.size());
    for (char c : texto) {
        if (!ehEspaco(c))
            limpo.append(c);
    }
    return limpo;
}

QString textoData(QDate data)
{
    // 15 March 2024 becomes "20240315", the compact form that leData reads back.
    return QString::asprintf("%04d%02d%02d", data.year(), data.month(), data.day());
}

QString textoHora(QTime hora)
{
    // Seconds and milliseconds share one five-digit field: 12:30:45.250 becomes "12:30:45250",
    // which leHora's colon branch splits again.
    return QString::asprintf("%02d:%02d:%05d", hora.hour(), hora.minute(), hora.second() * 1000 + hora.msec());
}

std::optional<QByteArray> decodificaComQt(QByteArrayView texto)
{
    // fromRawData wraps the bytes without copying them. AbortOnBase64DecodingErrors makes any
    // stray character fail instead of being skipped.
    auto decodificado = QByteArray::fromBase64Encoding(QByteArray::fromRawData(texto.data(), texto.size()),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return std::nullopt;
    return std::move(*decodificado);
}

// Every group of the text but the last through the table, appended to `bytes`; false at a
// character outside the alphabet. The last group, with its padding rules, is left to Qt's decoder.
bool decodificaCorpo(QByteArrayView texto, QByteArray &bytes)
{
    // Takes one group fewer than the whole groups, so the last group or a partial tail always goes
    // to decodificaCauda. For 12 characters, 2 groups are decoded here and the last 4 characters
    // are left over; fewer than 8 characters gives no groups here.
    const qsizetype grupos = qMax<qsizetype>(0, texto.size() / 4 - 1);
    const qsizetype antes = bytes.size();
    bytes.reserve(antes + 3 * grupos + 3); // room for the last group: appending it copies nothing
    bytes.resize(antes + 3 * grupos);
    // Succeeds only when the returned count equals the number of groups asked for. On failure
    // `bytes` keeps its enlarged size, so the callers either discard it or truncate it.
    return DecodificaGruposBase64(texto.data(), grupos, bytes.data() + antes) == grupos;
}

bool decodificaCauda(QByteArrayView texto, QByteArray &bytes)
{
    // Starts where decodificaCorpo stopped. For 12 characters the offset is (3 − 1) × 4 = 8; for 3
    // characters it clamps to 0, so Qt judges the whole short text.
    const std::optional<QByteArray> cauda = decodificaComQt(texto.sliced(qMax<qsizetype>(0, (texto.size() / 4 - 1) * 4)));
    if (cauda)
        bytes += *cauda;
    return cauda.has_value();
}

// Base64 to bytes: the bulk through the table; any input with a character outside the alphabet
// through Qt's decoder.
std::optional<QByteArray> decodificaBase64(QByteArrayView texto)
{
    QByteArray bytes;
    if (!decodificaCorpo(texto, bytes))
        return decodificaComQt(texto);
    // If the tail fails after the body succeeded, the value is rejected without a second try.
    if (!decodificaCauda(texto, bytes))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<TipoCampo> TipoDoPacote(QStringView fieldtype, QStringView subtype)
{
    // Lowercased once so the comparisons and the hash lookup ignore case.
    const QString tipo = fieldtype.toString().toLower();
    if (tipo == u"nested")
        return std::nullopt;
    if (tipo == u"bin.hex") {
        // bin.hex with SUBTYPE Text or WideText is a Memo; any other SUBTYPE, including none, is a
        // Blob.
        const bool texto = subtype.compare(u"Text", Qt::CaseInsensitive) == 0
                           || subtype.compare(u"WideText", Qt::CaseInsensitive) == 0;
        return texto ? TipoCampo::Memo : TipoCampo::Blob;
    }
    static const QHash<QString, TipoCampo> tipos = {
        {QStringLiteral("i1"), TipoCampo::Inteiro},      {QStringLiteral("i2"), TipoCampo::Inteiro},
        {QStringLiteral("i4"), TipoCampo::Inteiro},      {QStringLiteral("i8"), TipoCampo::Inteiro},
        {QStringLiteral("ui1"), TipoCampo::Inteiro},     {QStringLiteral("ui2"), TipoCampo::Inteiro},
        {QStringLiteral("ui4"), TipoCampo::Inteiro},     {QStringLiteral("ui8"), TipoCampo::Inteiro},
        {QStringLiteral("fixed"), TipoCampo::Decimal},   {QStringLiteral("fixedfmt"), TipoCampo::Decimal},
        {QStringLiteral("r8"), TipoCampo::Real},         {QStringLiteral("r4"), TipoCampo::Real},
        {QStringLiteral("boolean"), TipoCampo::Logico},  {QStringLiteral("date"), TipoCampo::Data},
        {QStringLiteral("time"), TipoCampo::Hora},       {QStringLiteral("datetime"), TipoCampo::DataHora},
        {QStringLiteral("sqldatetime"), TipoCampo::DataHora},
        {QStringLiteral("sqldatetimeoffset"), TipoCampo::DataHora},
    };
    // Any name not in the table, such as "uuid", falls back to Texto instead of failing.
    return tipos.value(tipo, TipoCampo::Texto);
}

NomeTipo NomeDoTipo(TipoCampo tipo, bool largo)
{
    switch (tipo) {
    case TipoCampo::Texto: return {"string", {}};
    // Only Inteiro depends on `largo`: it gives "i8" when the caller marks the column as wide.
    case TipoCampo::Inteiro: return {largo ? "i8" : "i4", {}};
    case TipoCampo::Decimal: return {"fixed", {}};
    case TipoCampo::Real: return {"r8", {}};
    case TipoCampo::Logico: return {"boolean", {}};
    case TipoCampo::Data: return {"date", {}};
    case TipoCampo::Hora: return {"time", {}};
    case TipoCampo::DataHora: return {"dateTime", {}};
    case TipoCampo::Blob: return {"bin.hex", "Binary"};
    case TipoCampo::Memo: return {"bin.hex", "Text"};
    }
    // Reached only for a value outside the enumerators.
    return {"string", {}};
}

bool LeValor(TipoCampo tipo, const QString &texto, QVariant *valor)
{
    *valor = QVariant();
    switch (tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        *valor = texto;
        return true;
    case TipoCampo::Blob:
        // Base64 text is ASCII, so toLatin1 gives one byte per character for LeBlob.
        return LeBlob(texto.toLatin1(), valor);
    case TipoCampo::Logico: {
        const QString limpo = texto.trimmed();
        // A blank text is a NULL Logico, not an error.
        if (limpo.isEmpty())
            return true;
        // Only the first character decides: "True", "t", "1" and "10" are true; "False" and "0"
        // are false; "Yes" fails.
        const QChar inicial = limpo[0].toUpper();
        if (inicial != u'T' && inicial != u'F' && inicial != u'1' && inicial != u'0')
            return false;
        *valor = inicial == u'T' || inicial == u'1';
        return true;
    }
    default:
        break;
    }

    // A text with no digit at all, such as "" or " - ", is NULL for numbers, dates and times, with
    // success.
    if (!temDigito(texto))
        return true;
    bool ok = false;
    switch (tipo) {
    case TipoCampo::Inteiro:
        *valor = texto.toLongLong(&ok);
        break;
    case TipoCampo::Decimal:
    case TipoCampo::Real:
        *valor = texto.toDouble(&ok);
        break;
    case TipoCampo::Data: {
        const QDate data = leData(texto);
        ok = data.isValid();
        *valor = data;
        break;
    }
    case TipoCampo::Hora: {
        const QTime hora = leHora(texto);
        ok = hora.isValid();
        *valor = hora;
        break;
    }
    case TipoCampo::DataHora: {
        const QDateTime momento = leDataHora(texto);
        ok = momento.isValid();
        *valor = momento;
        break;
    }
    default:
        break;
    }
    // Any parse failure resets to NULL and returns false; for example, "2024-02-30" as Data fails
    // because QDate rejects that day.
    if (!ok)
        *valor = QVariant();
    return ok;
}

bool LeBlob(QByteArrayView base64, QVariant *valor)
{
    // Blanks and line breaks are rare: a value is decoded as it is, and only when that fails
    // again without them.
    std::optional<QByteArray> bytes = decodificaBase64(base64);
    if (!bytes)
        bytes = decodificaBase64(semEspacos(base64));
    if (!bytes)
        return false;
    *valor = std::move(*bytes);
    return true;
}

bool LeBlobContinuado(QByteArray &inicio, QByteArrayView resto, QVariant *valor)
{
    // The size is remembered so that on failure `inicio` is cut back to exactly what it was, and
    // the caller can fall back to LeBlob on the whole text.
    const qsizetype antes = inicio.size();
    if (!decodificaCorpo(resto, inicio) || !decodificaCauda(resto, inicio)) {
        inicio.truncate(antes);
        return false;
    }
    *valor = std::move(inicio);
    return true;
}

QString EscreveValor(const Campo &campo, const QVariant &valor)
{
    switch (campo.tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        return valor.toString();
    case TipoCampo::Inteiro:
        return QString::number(valor.toLongLong());
    case TipoCampo::Decimal:
        // Uses exactly campo.decimais places: 3.14159 with 2 decimals becomes "3.14".
        return QString::number(valor.toDouble(), 'f', campo.decimais);
    case TipoCampo::Real:
        // Uses the shortest text that reads back to the same double: 0.1 becomes "0.1", not
        // "0.10000000000000001".
        return QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TipoCampo::Logico:
        // LeValor reads these back by their first letter.
        return valor.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TipoCampo::Data:
        return textoData(valor.toDate());
    case TipoCampo::Hora:
        return textoHora(valor.toTime());
    case TipoCampo::DataHora: {
        const QDateTime momento = valor.toDateTime();
        QString texto = textoData(momento.date());
        // Midnight omits the time: 2024-03-15 00:00:00.000 is written as "20240315", which
        // leDataHora reads back as midnight.
        if (momento.time().msecsSinceStartOfDay() != 0)
            texto += u'T' + textoHora(momento.time());
        return texto;
    }
    case TipoCampo::Blob:
        // Base64 output is ASCII, so Latin-1 maps each byte to one character exactly.
        return QString::fromLatin1(valor.toByteArray().toBase64());
    }
    return valor.toString();
}

QVariant ValorDoTipo(TipoCampo tipo, const QVariant &valor)
{
    if (!valor.isValid())
        return {};
    QMetaType destino;
    switch (tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo: destino = QMetaType::fromType<QString>(); break;
    case TipoCampo::Inteiro: destino = QMetaType::fromType<qint64>(); break;
    case TipoCampo::Decimal:
    case TipoCampo::Real: destino = QMetaType::fromType<double>(); break;
    case TipoCampo::Logico: destino = QMetaType::fromType<bool>(); break;
    case TipoCampo::Data: destino = QMetaType::fromType<QDate>(); break;
    case TipoCampo::Hora: destino = QMetaType::fromType<QTime>(); break;
    case TipoCampo::DataHora: destino = QMetaType::fromType<QDateTime>(); break;
    case TipoCampo::Blob: destino = QMetaType::fromType<QByteArray>(); break;
    }
    QVariant convertido = valor;
    // The conversion runs on a copy; a value with no conversion to the target type, such as "abc"
    // to qint64, becomes NULL.
    if (!convertido.convert(destino))
        return {};
    switch (tipo) {
    // Dates and times are also checked for validity after conversion, so an invalid one becomes
    // NULL rather than being kept.
    case TipoCampo::Data: return convertido.toDate().isValid() ? convertido : QVariant();
    case TipoCampo::Hora: return convertido.toTime().isValid() ? convertido : QVariant();
    case TipoCampo::DataHora: {
        // Kept as wall-clock time: the packets carry no zone.
        const QDateTime momento = convertido.toDateTime();
        return momento.isValid() ? QVariant(QDateTime(momento.date(), momento.time(), Qt::UTC)) : QVariant();
    }
    default: return convertido;
    }
}
