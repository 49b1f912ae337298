/*
 * Windows implementation of ServicosDoSistema on the shell, COM and Toolhelp APIs. executaElevado
 * is the single path to an elevated start. ExecutaComoAdministrador only learns whether the shell
 * accepted the request. instalaServico and iniciaServico go through executaEEspera, which keeps
 * the process handle and waits for its exit code while Qt events keep being served. Those results
 * are empty on success and a Portuguese message otherwise.
 */
#include "ServicosDoSistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

namespace {

// Sixty seconds, after which executaEEspera stops waiting.
constexpr DWORD kLimiteServicoMs = 60000;

const wchar_t *largo(const QString &texto)
{
    return reinterpret_cast<const wchar_t *>(texto.utf16());
}

// The shell's "runas" start of a program; with `processo`, its handle is kept for waiting.
bool executaElevado(const QString &arquivo, const QString &parametros, HANDLE *processo)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOCLOSEPROCESS is set only when the caller will wait, and makes the shell hand back the
    // process handle.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | (processo ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.hwnd = GetActiveWindow(); // the wizard's window owns the elevation prompt
    info.lpVerb = L"runas";
    info.lpFile = largo(arquivo);
    info.lpParameters = largo(parametros);
    // A program that is waited for runs hidden; a plain elevated start is shown normally.
    info.nShow = processo ? SW_HIDE : SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return false;
    if (processo)
        *processo = info.hProcess;
    return true;
}

QString textoErroSistema(DWORD codigo)
{
    wchar_t *texto = nullptr;
    // ALLOCATE_BUFFER makes the system allocate texto, which LocalFree releases below. When no
    // text exists, texto stays null and the numeric code is shown instead.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   codigo, 0, reinterpret_cast<wchar_t *>(&texto), 0, nullptr);
    const QString resultado = texto ? QString::fromWCharArray(texto).trimmed() : QString::number(codigo);
    LocalFree(texto);
    return resultado;
}

// Runs a program elevated and waits for it, events running meanwhile. Empty when it ended with
// status 0, otherwise why not.
QString executaEEspera(const QString &arquivo, const QString &parametros)
{
    HANDLE processo = nullptr;
    if (!executaElevado(arquivo, parametros, &processo))
        return QStringLiteral("não foi possível executar %1: %2").arg(arquivo, textoErroSistema(GetLastError()));
    if (!processo) // the shell handed the request over without a process to wait for
        return {};
    QElapsedTimer relogio;
    relogio.start();
    DWORD espera = WAIT_TIMEOUT;
    // Waits in 50 ms slices and serves events between them, so the window keeps responding. For
    // example, a process ending after 2 s takes about 40 slices. After 60000 ms the loop gives up.
    while ((espera = WaitForSingleObject(processo, 50)) == WAIT_TIMEOUT && relogio.elapsed() < kLimiteServicoMs)
        QCoreApplication::processEvents();
    DWORD codigo = 0;
    // The process counts as finished only when the handle was signalled and the exit code could be
    // read. On a timeout the process is not ended; only its handle is closed.
    const bool terminou = espera == WAIT_OBJECT_0 && GetExitCodeProcess(processo, &codigo);
    CloseHandle(processo);
    if (!terminou)
        return QStringLiteral("%1 não terminou em %2 s").arg(arquivo).arg(kLimiteServicoMs / 1000);
    // The DWORD code is shown as an unsigned number, as cmd or net returned it.
    if (codigo != 0)
        return QStringLiteral("%1 terminou com o código %2").arg(arquivo).arg(codigo);
    return {};
}

QString pastaAreaTrabalho()
{
    wchar_t caminho[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, caminho)))
        return {};
    return QString::fromWCharArray(caminho);
}

} // namespace

bool ServicosDoSistema::ExecutaComoAdministrador(const QString &arquivo, const QString &parametros)
{
    return executaElevado(arquivo, parametros, nullptr);
}

bool ServicosDoSistema::executaOculto(const QString &programa)
{
    STARTUPINFOW inicio{};
    inicio.cb = sizeof(inicio);
    inicio.dwFlags = STARTF_USESHOWWINDOW;
    inicio.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION processo{};
    std::wstring linha = L"\"" + QDir::toNativeSeparators(programa).toStdWString() + L"\"";
    if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &processo))
        return false;
    CloseHandle(processo.hThread);
    CloseHandle(processo.hProcess);
    return true;
}

bool ServicosDoSistema::criaAtalho(const Atalho &atalho)
{
    // S_FALSE also counts as success and needs a matching CoUninitialize; a failed call leaves COM
    // untouched by this method.
    const bool iniciouCom = SUCCEEDED(CoInitialize(nullptr));
    bool criado = false;
    IShellLinkW *link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&link)))) {
        link->SetDescription(largo(atalho.descricao));
        link->SetPath(largo(atalho.alvo));
        link->SetArguments(largo(atalho.argumentos));
        link->SetWorkingDirectory(largo(atalho.pastaTrabalho));
        IPersistFile *arquivo = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&arquivo)))) {
            // The link path is the desktop folder, a backslash, nome and .lnk. Save with TRUE
            // makes it the link's current file.
            const QString destino = pastaAreaTrabalho() + QStringLiteral("\\") + atalho.nome + QStringLiteral(".lnk");
            criado = SUCCEEDED(arquivo->Save(largo(destino), TRUE));
            arquivo->Release();
        }
        link->Release();
    }
    if (iniciouCom)
        CoUninitialize();
    return criado;
}

void ServicosDoSistema::FinalizaProcesso(const QString &nome, bool terminar)
{
    HANDLE foto = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (foto == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entrada{};
    entrada.dwSize = sizeof(entrada);
    for (BOOL tem = Process32FirstW(foto, &entrada); tem; tem = Process32NextW(foto, &entrada)) {
        const QString executavel = QString::fromWCharArray(entrada.szExeFile);
        const QString arquivo = executavel.mid(executavel.lastIndexOf(QLatin1Char('\\')) + 1);
        const bool mesmo = arquivo.compare(nome, Qt::CaseInsensitive) == 0
                           || executavel.compare(nome, Qt::CaseInsensitive) == 0;
        if (mesmo && terminar) {
            // Processes that refuse PROCESS_TERMINATE access are skipped.
            if (HANDLE processo = OpenProcess(PROCESS_TERMINATE, FALSE, entrada.th32ProcessID)) {
                TerminateProcess(processo, 0);
                CloseHandle(processo);
            }
        }
    }
    CloseHandle(foto);
}

QString ServicosDoSistema::instalaServico(const QString &programa)
{
    // The module registers itself as a Windows service through its own switches.
    return executaEEspera(QStringLiteral("cmd"), QStringLiteral("/c \"") + programa + QStringLiteral("\" /INSTALL /SILENT"));
}

QString ServicosDoSistema::iniciaServico(const QString &servico)
{
    // Example: servico abc runs net start abc elevated and waits for net's exit code.
    return executaEEspera(QStringLiteral("net"), QStringLiteral("start ") + servico);
}
