/*
 * Wraps the Firebird client C API from ibase.h in the Anexo, Transacao and Instrucao classes,
 * translating Qt values to and from the library's handles, status vectors and XSQLDA descriptors.
 * An Anexo attaches to or creates a database. A Transacao is started on an Anexo and is rolled
 * back on destruction unless it was confirmed. An Instrucao is prepared in a transaction, takes
 * parameters, is executed in a transaction, and then gives rows and converted values. Instrucao
 * keeps the attachment of its preparation and the transaction of its last execution, so blobs read
 * by valor() need that transaction still open; each call reports failure through a Status.
 */
#include "ClienteFirebird.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <ibase.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

// The header keeps handles and the status vector as its own types so it need not include ibase.h;
// these checks make the reinterpret_casts between them and the library's types agree in size.
static_assert(sizeof(Firebird::Handle) == sizeof(FB_API_HANDLE));
static_assert(sizeof(intptr_t) == sizeof(ISC_STATUS));

namespace Firebird {

namespace {

// SQL dialect 3, passed to every prepare and every immediate execution.
constexpr unsigned short kDialeto = 3;
// Seconds a confirmation waits for a concurrent one before it fails with a conflict.
constexpr char kEsperaEscritaS = 10;
// Julian day number of the Firebird day 0 (1858-11-17).
constexpr qint64 kDiaZeroJuliano = 2400001;

// The vector is stored as intptr_t, which the assertion above makes the same size as ISC_STATUS.
ISC_STATUS *Vetor(Status *status) { return reinterpret_cast<ISC_STATUS *>(status->vetor()); }

// Allocates a zeroed descriptor with room for at least one variable even when asked for zero; sqld
// stays 0 until the library describes into it.
XSQLDA *NovaDescricao(int variaveis)
{
    auto *descricao = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(qMax(1, variaveis))));
    descricao->version = SQLDA_VERSION1;
    descricao->sqln = short(qMax(1, variaveis));
    return descricao;
}

// A descriptor too small for what the library described is made large enough and described again.
template <typename Descreve>
bool CabeTudo(XSQLDA *&descricao, Descreve descreve)
{
    // The library sets sqld to the count it needs even when only sqln slots fit. For example, a
    // SELECT of 20 columns described into the first 16-slot descriptor leaves sqld at 20, so the
    // descriptor is freed, reallocated with 20 slots and described again.
    if (descricao->sqld <= descricao->sqln)
        return true;
    const short quantas = descricao->sqld;
    std::free(descricao);
    descricao = NovaDescricao(quantas);
    return descreve(descricao);
}

// One parameter-block cluster: the item byte, a one-byte length, then the value.
void Acrescenta(QByteArray *parametros, char item, const QByteArray &valor)
{
    parametros->append(item);
    parametros->append(char(valor.size()));
    parametros->append(valor);
}

// Version first, then the user, then a password only when one is given (embedded access has none),
// and UTF8 as the connection character set, so texts travel as UTF-8 to match the toUtf8 and
// fromUtf8 calls elsewhere.
QByteArray ParametrosAnexo(const Credenciais &credenciais)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    Acrescenta(&dpb, isc_dpb_user_name, credenciais.usuario.toUtf8());
    if (!credenciais.senha.isEmpty())
        Acrescenta(&dpb, isc_dpb_password, credenciais.senha.toUtf8());
    Acrescenta(&dpb, isc_dpb_lc_ctype, "UTF8");
    return dpb;
}

// Makes a quoted literal for CREATE DATABASE by doubling single quotes: it's becomes 'it''s'.
QString EntreAspas(QString texto) { return u'\'' + texto.replace(QStringLiteral("'"), QStringLiteral("''")) + u'\''; }

// A value of the column's buffer (which need not be aligned for it).
template <typename T>
T Le(const char *dados)
{
    T valor{};
    std::memcpy(&valor, dados, sizeof valor);
    return valor;
}

// An exact numeric arrives as an integer with a negative scale: 12345 with scale -2 gives 12345 /
// 10^2 = 123.45.
double ComEscala(qint64 valor, short escala) { return double(valor) / std::pow(10.0, -escala); }

// Callers pass the type with its nullable bit already cleared; integers with a negative scale
// become Decimal, and text blobs become Memo.
Coluna::Tipo TipoDaColuna(short tipo, short escala, short subtipo)
{
    switch (tipo) {
    case SQL_VARYING: return Coluna::Tipo::Texto;
    case SQL_TEXT: return Coluna::Tipo::TextoFixo;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return escala < 0 ? Coluna::Tipo::Decimal : Coluna::Tipo::Inteiro;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Coluna::Tipo::Real;
    case SQL_BOOLEAN: return Coluna::Tipo::Logico;
    case SQL_TYPE_DATE: return Coluna::Tipo::Data;
    case SQL_TYPE_TIME: return Coluna::Tipo::Hora;
    case SQL_TIMESTAMP: return Coluna::Tipo::DataHora;
    case SQL_BLOB: return subtipo == isc_blob_text ? Coluna::Tipo::Memo : Coluna::Tipo::Blob;
    default: return Coluna::Tipo::Outro;
    }
}

} // namespace

// fb_interpret advances p through the vector, writing one message per call, until it returns 0;
// the messages are joined with spaces.
QString Status::texto() const
{
    QStringList partes;
    char linha[1024];
    const ISC_STATUS *p = reinterpret_cast<const ISC_STATUS *>(m_vetor);
    while (fb_interpret(linha, sizeof linha, &p))
        partes << QString::fromUtf8(linha);
    return partes.isEmpty() ? QStringLiteral("erro desconhecido do Firebird") : partes.join(u' ');
}

// Stops at isc_arg_end or when no full pair fits in the 20 slots; the extra step over a cstring
// argument, which takes three slots, keeps the walk on pair boundaries.
bool Status::contem(long codigo) const
{
    // Clusters of (argument type, value); error codes follow isc_arg_gds.
    for (int i = 0; i + 1 < 20 && m_vetor[i] != isc_arg_end; i += 2) {
        if (m_vetor[i] == isc_arg_gds && m_vetor[i + 1] == codigo)
            return true;
        if (m_vetor[i] == isc_arg_cstring)
            ++i; // length, then pointer
    }
    return false;
}

Anexo::~Anexo() { fecha(); }

// fecha() comes first so that reopening detaches the previous attachment; on failure the handle
// goes back to 0, so fecha() and the destructor then do nothing.
bool Anexo::abre(const Credenciais &credenciais, Status *status)
{
    fecha();
    const QByteArray banco = credenciais.banco.toUtf8();
    const QByteArray dpb = ParametrosAnexo(credenciais);
    if (isc_attach_database(Vetor(status), 0, banco.constData(), &m_handle, short(dpb.size()), dpb.constData())) {
        m_handle = 0;
        return false;
    }
    return true;
}

// With a zero attachment handle and a zero transaction handle, execute_immediate of CREATE
// DATABASE fills m_handle with the new attachment, which is how the object stays attached.
bool Anexo::cria(const Credenciais &credenciais, Status *status)
{
    fecha();
    QString comando = QStringLiteral("CREATE DATABASE %1 USER %2").arg(EntreAspas(credenciais.banco), EntreAspas(credenciais.usuario));
    if (!credenciais.senha.isEmpty())
        comando += QStringLiteral(" PASSWORD %1").arg(EntreAspas(credenciais.senha));
    comando += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
    const QByteArray texto = comando.toUtf8();
    Handle transacao = 0;
    if (isc_dsql_execute_immediate(Vetor(status), &m_handle, &transacao, 0, texto.constData(), kDialeto, nullptr)) {
        m_handle = 0;
        return false;
    }
    return true;
}

// Detach errors go into a local Status and are dropped; the handle is zeroed either way, so a
// second call does nothing.
void Anexo::fecha()
{
    if (!m_handle)
        return;
    Status status;
    isc_detach_database(Vetor(&status), &m_handle);
    m_handle = 0;
}

// Asks only for the on-disk structure version, a small info call that needs a live attachment; the
// answer itself is never read.
bool Anexo::responde(Status *status)
{
    const char itens[] = {isc_info_ods_version, isc_info_end};
    char resposta[32];
    return !isc_database_info(Vetor(status), &m_handle, sizeof itens, itens, sizeof resposta, resposta);
}

// Uses a copy of the handle because the method is const and the library takes a non-const pointer;
// another thread calls it while the owner runs a statement, and nothing is raised when the handle
// is 0.
void Anexo::cancela() const
{
    Status status;
    Handle handle = m_handle;
    if (handle)
        fb_cancel_operation(Vetor(&status), &handle, fb_cancel_raise);
}

// Disabling and then re-enabling cancellation drops a cancel raised after the last request ended,
// so that cancel cannot hit the next request.
void Anexo::rearmaCancelamento() const
{
    Status status;
    Handle handle = m_handle;
    if (!handle)
        return;
    fb_cancel_operation(Vetor(&status), &handle, fb_cancel_disable);
    fb_cancel_operation(Vetor(&status), &handle, fb_cancel_enable);
}

bool Anexo::executa(const QString &sql, Status *status)
{
    Transacao transacao;
    if (!transacao.inicia(*this, Transacao::Tipo::Escrita, status))
        return false;
    const QByteArray texto = sql.toUtf8();
    if (isc_dsql_execute_immediate(Vetor(status), &m_handle, transacao.handle(), 0, texto.constData(), kDialeto, nullptr))
        return false; // rolled back by the transaction's destructor
    return transacao.confirma(status);
}

Transacao::~Transacao() { desfaz(); }

// Both blocks use read committed with record versions. Leitura is read-only and does not wait.
// Escrita waits for locks: the lock_timeout item is followed by a length byte of 1 and then
// kEsperaEscritaS seconds. Any transaction this object still holds is rolled back first.
bool Transacao::inicia(Anexo &anexo, Tipo tipo, Status *status)
{
    static const char kLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                    isc_tpb_nowait};
    static const char kEscrita[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                    isc_tpb_wait, isc_tpb_lock_timeout, 1, kEsperaEscritaS};
    desfaz();
    const bool leitura = tipo == Tipo::Leitura;
    if (isc_start_transaction(Vetor(status), &m_handle, 1, anexo.handle(), leitura ? sizeof kLeitura : sizeof kEscrita,
                              leitura ? kLeitura : kEscrita)) {
        m_handle = 0;
        return false;
    }
    m_anexo = &anexo;
    return true;
}

// On failure m_handle is kept, so the destructor rolls the transaction back.
bool Transacao::confirma(Status *status)
{
    if (isc_commit_transaction(Vetor(status), &m_handle))
        return false;
    m_handle = 0;
    return true;
}

// A successful rollback zeroes the handle in the library; after a failed one it is zeroed here.
void Transacao::desfaz()
{
    if (!m_handle)
        return;
    Status status;
    if (isc_rollback_transaction(Vetor(&status), &m_handle))
        m_handle = 0; // the attachment is gone, and the transaction with it
}

// The descriptions and buffers of a prepared statement.
struct Instrucao::Dados
{
    // Input and output descriptors, allocated by NovaDescricao and released with free.
    XSQLDA *entrada = nullptr;
    XSQLDA *saida = nullptr;
    // Each sqlvar's sqldata and sqlind point into these vectors, so they must not be resized
    // between prepara and the executions and fetches that use them.
    std::vector<QByteArray> valoresEntrada;
    std::vector<QByteArray> valoresSaida;
    std::vector<short> nulos;

    ~Dados() { libera(); }
    void libera()
    {
        std::free(entrada);
        std::free(saida);
        entrada = saida = nullptr;
        valoresEntrada.clear();
        valoresSaida.clear();
        nulos.clear();
    }
};

Instrucao::Instrucao()
    : m_dados(std::make_unique<Dados>())
{
}

// DSQL_drop releases the statement in the database; a statement never allocated has handle 0 and
// needs nothing.
Instrucao::~Instrucao()
{
    if (!m_handle)
        return;
    Status status;
    isc_dsql_free_statement(Vetor(&status), &m_handle, DSQL_drop);
}

// The order is: allocate, prepare into a 16-column descriptor, describe again if more columns are
// needed, describe the parameters into a 4-slot descriptor and enlarge it the same way, ask for
// the statement type, then give every column its buffer.
bool Instrucao::prepara(Transacao &transacao, const QString &sql, Status *status)
{
    m_anexo = transacao.anexo();
    if (isc_dsql_allocate_statement(Vetor(status), m_anexo->handle(), &m_handle))
        return false;
    Dados &dados = *m_dados;
    dados.saida = NovaDescricao(16);
    const QByteArray texto = sql.toUtf8();
    if (isc_dsql_prepare(Vetor(status), transacao.handle(), &m_handle, 0, texto.constData(), kDialeto, dados.saida))
        return false;
    const auto colunas = [&](XSQLDA *descricao) { return !isc_dsql_describe(Vetor(status), &m_handle, 1, descricao); };
    const auto parametros = [&](XSQLDA *descricao) {
        return !isc_dsql_describe_bind(Vetor(status), &m_handle, 1, descricao);
    };
    dados.entrada = NovaDescricao(4);
    if (!CabeTudo(dados.saida, colunas) || !parametros(dados.entrada) || !CabeTudo(dados.entrada, parametros))
        return false;
    // One owned byte buffer per parameter, filled later by parametro().
    dados.valoresEntrada.resize(size_t(dados.entrada->sqld));

    const char itens[] = {isc_info_sql_stmt_type};
    char resposta[16] = {};
    if (isc_dsql_sql_info(Vetor(status), &m_handle, sizeof itens, itens, sizeof resposta, resposta))
        return false;
    // The reply is the item byte, a two-byte little-endian length read with isc_vax_integer, then
    // the value; without the item, m_ehSelect stays false.
    if (resposta[0] == isc_info_sql_stmt_type) {
        const short tamanho = short(isc_vax_integer(resposta + 1, 2));
        const ISC_LONG tipo = isc_vax_integer(resposta + 3, tamanho);
        m_ehSelect = tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd;
    }

    // Every column gets a buffer and a null indicator.
    const int quantas = dados.saida->sqld;
    dados.valoresSaida.resize(size_t(quantas));
    dados.nulos.assign(size_t(quantas), 0);
    m_colunas.resize(size_t(quantas));
    for (int i = 0; i < quantas; ++i) {
        XSQLVAR &variavel = dados.saida->sqlvar[i];
        // Clearing bit 0 gives the base type; setting it again below marks every column nullable,
        // so the library always writes its indicator.
        const short tipo = short(variavel.sqltype & ~1);
        // A VARCHAR buffer holds a two-byte length before the text, so a VARCHAR of 40 bytes gets
        // 42; qMax keeps every buffer at least one byte long.
        const int bytes = variavel.sqllen + (tipo == SQL_VARYING ? int(sizeof(short)) : 0);
        dados.valoresSaida[size_t(i)] = QByteArray(qMax(bytes, 1), Qt::Uninitialized);
        variavel.sqldata = dados.valoresSaida[size_t(i)].data();
        variavel.sqlind = &dados.nulos[size_t(i)];
        variavel.sqltype = short(tipo | 1);
        // decimais is minus the scale: scale -2 gives 2 digits after the point.
        m_colunas[size_t(i)] = Coluna{QString::fromUtf8(variavel.aliasname, variavel.aliasname_length),
                                      TipoDaColuna(tipo, variavel.sqlscale, variavel.sqlsubtype), -variavel.sqlscale,
                                      variavel.sqllen};
    }
    return true;
}

// Whatever type the library described, the value is sent as a 64-bit integer of scale 0 for the
// library to convert; with no indicator it is never NULL.
void Instrucao::parametro(int indice, qint64 valor)
{
    XSQLVAR &variavel = m_dados->entrada->sqlvar[indice];
    QByteArray &bytes = m_dados->valoresEntrada[size_t(indice)];
    bytes = QByteArray(reinterpret_cast<const char *>(&valor), sizeof valor);
    variavel.sqltype = SQL_INT64;
    variavel.sqlscale = 0;
    variavel.sqllen = sizeof valor;
    variavel.sqldata = bytes.data();
    variavel.sqlind = nullptr;
}

// Text is sent as CHAR of its UTF-8 length for the library to convert to the parameter's type; a
// text parameter keeps its described subtype.
void Instrucao::parametro(int indice, const QString &valor)
{
    XSQLVAR &variavel = m_dados->entrada->sqlvar[indice];
    QByteArray &bytes = m_dados->valoresEntrada[size_t(indice)];
    bytes = valor.toUtf8();
    const short tipo = short(variavel.sqltype & ~1);
    if (tipo != SQL_TEXT && tipo != SQL_VARYING)
        variavel.sqlsubtype = 0; // text into a number: no character set to speak of
    variavel.sqltype = SQL_TEXT;
    variavel.sqllen = short(bytes.size());
    variavel.sqldata = bytes.data();
    variavel.sqlind = nullptr;
}

// Closes the cursor left by the last run first. A statement without parameters gets no input
// descriptor, and m_transacao is kept so leBlob reads in the same transaction.
bool Instrucao::executa(Transacao &transacao, Status *status)
{
    fechaCursor();
    m_transacao = &transacao;
    XSQLDA *entrada = m_dados->entrada->sqld > 0 ? m_dados->entrada : nullptr;
    m_falhou = isc_dsql_execute(Vetor(status), transacao.handle(), &m_handle, 1, entrada) != 0;
    m_cursorAberto = m_ehSelect && !m_falhou;
    return !m_falhou;
}

// isc_dsql_fetch returns 0 for a row, 100 at the end, and anything else on an error in *status;
// both of the last cases close the cursor, so later calls return false until the next executa.
bool Instrucao::proxima(Status *status)
{
    if (!m_cursorAberto)
        return false;
    const ISC_STATUS resultado = isc_dsql_fetch(Vetor(status), &m_handle, 1, m_dados->saida);
    if (resultado == 0)
        return true;
    fechaCursor();
    return false;
}

void Instrucao::fechaCursor()
{
    if (!m_cursorAberto)
        return;
    m_cursorAberto = false;
    Status status;
    isc_dsql_free_statement(Vetor(&status), &m_handle, DSQL_close);
}

// Sums the update, insert and delete counts of the reply; -1 when the info call fails or the reply
// lacks the item.
qint64 Instrucao::linhasAfetadas(Status *status)
{
    const char itens[] = {isc_info_sql_records};
    char resposta[64] = {};
    if (isc_dsql_sql_info(Vetor(status), &m_handle, sizeof itens, itens, sizeof resposta, resposta))
        return -1;
    if (resposta[0] != isc_info_sql_records)
        return -1;
    qint64 linhas = 0;
    // Clusters of (item, 2-byte length, value) after the item's own 2-byte length.
    for (const char *p = resposta + 3; p < resposta + sizeof resposta && *p != isc_info_end;) {
        const char item = *p++;
        const short tamanho = short(isc_vax_integer(p, 2));
        p += 2;
        // An UPDATE that changed one row reports an update count of 1 and zero for the others,
        // giving 1.
        if (item == isc_info_req_update_count || item == isc_info_req_insert_count || item == isc_info_req_delete_count)
            linhas += isc_vax_integer(p, tamanho);
        p += tamanho;
    }
    return linhas;
}

// The library writes -1 into the indicator for NULL.
bool Instrucao::nulo(int indice) const { return m_dados->nulos[size_t(indice)] < 0; }

QVariant Instrucao::valor(int indice, Status *status) const
{
    if (nulo(indice))
        return {};
    const XSQLVAR &variavel = m_dados->saida->sqlvar[indice];
    const char *dados = variavel.sqldata;
    const auto inteiro = [&](qint64 valor) {
        return variavel.sqlscale < 0 ? QVariant(ComEscala(valor, variavel.sqlscale)) : QVariant(valor);
    };
    switch (variavel.sqltype & ~1) {
    case SQL_TEXT:
        // CHAR values come padded with spaces to sqllen bytes; trimming is left to callers.
        return QString::fromUtf8(dados, variavel.sqllen);
    case SQL_VARYING:
        return QString::fromUtf8(dados + sizeof(short), Le<short>(dados));
    case SQL_SHORT:
        return inteiro(Le<short>(dados));
    case SQL_LONG:
        return inteiro(Le<ISC_LONG>(dados));
    case SQL_INT64:
        return inteiro(Le<ISC_INT64>(dados));
    case SQL_FLOAT:
        return double(Le<float>(dados));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Le<double>(dados);
    case SQL_BOOLEAN:
        return *dados != 0;
    case SQL_TYPE_DATE:
        // ISC_DATE counts days from Firebird day 0, so adding that day's Julian number gives
        // QDate's: value 0 becomes 1858-11-17.
        return QDate::fromJulianDay(Le<ISC_DATE>(dados) + kDiaZeroJuliano);
    case SQL_TYPE_TIME:
        // ISC_TIME counts ten-thousandths of a second; dividing by 10 gives milliseconds, so 10000
        // becomes 1000 ms, one second.
        return QTime::fromMSecsSinceStartOfDay(int(Le<ISC_TIME>(dados) / 10));
    case SQL_TIMESTAMP: {
        const auto momento = Le<ISC_TIMESTAMP>(dados);
        return QDateTime(QDate::fromJulianDay(momento.timestamp_date + kDiaZeroJuliano),
                         QTime::fromMSecsSinceStartOfDay(int(momento.timestamp_time / 10)));
    }
    // The column holds only the blob id; the contents are read through the attachment and the
    // transaction of the last execution.
    case SQL_BLOB: {
        const QByteArray bytes = leBlob(dados, status);
        if (status->falhou())
            return {};
        return variavel.sqlsubtype == isc_blob_text ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    default:
        return {};
    }
}

// Reads segments of up to 32768 bytes while the library returns a full segment (0) or a partial
// one (isc_segment). The normal end shows as isc_segstr_eof and is cleared from *status, so
// callers see success; any other error stays in *status, returned with the bytes read so far.
QByteArray Instrucao::leBlob(const void *id, Status *status) const
{
    ISC_QUAD quad;
    std::memcpy(&quad, id, sizeof quad);
    Handle blob = 0;
    if (isc_open_blob2(Vetor(status), m_anexo->handle(), m_transacao->handle(), &blob, &quad, 0, nullptr))
        return {};
    QByteArray bytes;
    char segmento[32768];
    for (;;) {
        unsigned short lidos = 0;
        const ISC_STATUS resultado = isc_get_segment(Vetor(status), &blob, &lidos, sizeof segmento, segmento);
        if (resultado != 0 && resultado != isc_segment)
            break;
        bytes.append(segmento, lidos);
    }
    const bool fim = status->contem(isc_segstr_eof);
    Status fechamento;
    isc_close_blob(Vetor(&fechamento), &blob);
    if (fim)
        *status = Status();
    return bytes;
}

} // namespace Firebird
