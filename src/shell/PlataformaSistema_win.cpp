/*
 * Platform services on Windows, built on the shell, COM and Toolhelp APIs. Elevation uses the
 * shell's runas verb with the owner's window as parent of the prompt. The service methods go
 * through it with cmd and net, so they report whether the shell accepted the request, not how the
 * command ended.
 */
#include "Plataforma.h"

#include <QDir>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

namespace {

// Borrows the string's null-terminated UTF-16 buffer, which is valid only while that QString lives
// unchanged.
const wchar_t *largo(const QString &texto)
{
    return reinterpret_cast<const wchar_t *>(texto.utf16());
}

HWND janela(QWidget *dono)
{
    return dono ? reinterpret_cast<HWND>(dono->winId()) : nullptr;
}

} // namespace

bool PlataformaSistema::ExecutaComoAdministrador(const QString &arquivo, const QString &parametros, QWidget *dono)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NO_UI suppresses the shell's own error dialogs, and NOASYNC lets the call finish its work
    // before returning.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC; // 0x500
    info.hwnd = janela(dono);
    info.lpVerb = L"runas";
    info.lpFile = largo(arquivo);
    info.lpParameters = largo(parametros);
    info.nShow = SW_SHOWNORMAL;
    // True once the elevated start is accepted, without waiting for the program; a declined prompt
    // gives false.
    return ShellExecuteExW(&info) != FALSE;
}

void PlataformaSistema::bipePadrao()
{
    MessageBeep(0);
}

bool PlataformaSistema::executaOculto(const QString &programa)
{
    STARTUPINFOW inicio{};
    inicio.cb = sizeof(inicio);
    inicio.dwFlags = STARTF_USESHOWWINDOW;
    inicio.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION processo{};
    // Quoting keeps a path with spaces as one argument. CreateProcessW may write into its command
    // line, hence the mutable wstring buffer.
    std::wstring linha = L"\"" + QDir::toNativeSeparators(programa).toStdWString() + L"\"";
    if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &processo))
        return false;
    // Closing both handles does not end the hidden process; it keeps running on its own.
    CloseHandle(processo.hThread);
    CloseHandle(processo.hProcess);
    return true;
}

QString PlataformaSistema::pastaAreaTrabalho()
{
    wchar_t caminho[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, caminho)))
        return {};
    return QString::fromWCharArray(caminho);
}

bool PlataformaSistema::criaAtalho(const Atalho &atalho)
{
    // S_FALSE also counts as success and is balanced by CoUninitialize; when initialisation fails,
    // COM is left as it was.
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
            const QString destino = pastaAreaTrabalho() + QStringLiteral("\\") + atalho.nome + QStringLiteral(".lnk");
            // TRUE makes the saved path the link's current file. This Save result alone decides
            // the return value.
            criado = SUCCEEDED(arquivo->Save(largo(destino), TRUE));
            arquivo->Release();
        }
        link->Release();
    }
    if (iniciouCom)
        CoUninitialize();
    return criado;
}

void PlataformaSistema::FinalizaProcesso(const QString &nome, bool terminar)
{
    HANDLE foto = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (foto == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entrada{};
    entrada.dwSize = sizeof(entrada);
    for (BOOL tem = Process32FirstW(foto, &entrada); tem; tem = Process32NextW(foto, &entrada)) {
        const QString executavel = QString::fromWCharArray(entrada.szExeFile);
        // Without a backslash lastIndexOf gives -1, so mid(0) keeps the whole name.
        const QString arquivo = executavel.mid(executavel.lastIndexOf(QLatin1Char('\\')) + 1);
        const bool mesmo = arquivo.compare(nome, Qt::CaseInsensitive) == 0
                           || executavel.compare(nome, Qt::CaseInsensitive) == 0;
        if (mesmo && terminar) {
            if (HANDLE processo = OpenProcess(PROCESS_TERMINATE, FALSE, entrada.th32ProcessID)) {
                TerminateProcess(processo, 0);
                CloseHandle(processo);
            }
        }
    }
    CloseHandle(foto);
}

bool PlataformaSistema::instalaServico(const QString &programa, QWidget *dono)
{
    // Example: C:\App\mod.exe gives /c "C:\App\mod.exe" /INSTALL /SILENT for an elevated cmd.
    const QString parametros = QStringLiteral("/c \"") + programa + QStringLiteral("\" /INSTALL /SILENT");
    return ExecutaComoAdministrador(QStringLiteral("cmd"), parametros, dono);
}

bool PlataformaSistema::iniciaServico(const QString &servico, QWidget *dono)
{
    return ExecutaComoAdministrador(QStringLiteral("net"), QStringLiteral("start ") + servico, dono);
}
