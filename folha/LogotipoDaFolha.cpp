#include "folha/LogotipoDaFolha.h"

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <cstring>

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// A logo's file is read in blocks of this size: each block is room made
// (and zeroed) before the read, which for a block of 1 MB cost more than the
// read of a logo of a few KB.
constexpr DWORD kBlocoDeLeitura = 64 * 1024;

[[noreturn]] void Recusar(const std::string& arquivo, const std::string& porque) {
    throw EOpcaoInvalida("O logotipo \"" + arquivo + "\" não pode ser usado: " + porque +
                         " Use um arquivo PNG, JPEG, GIF ou BMP de até 4000 pixels de lado e "
                         "20 MB (--logo=arquivo).");
}

// The file's bytes, read through its handle and never more than the limit
// and one: a device that never ends stops there too.
std::vector<std::uint8_t> BytesDoArquivo(const std::string& arquivo) {
    const std::wstring largo = vcl::Utf8ToWide(arquivo);
    const DWORD atributos = GetFileAttributesW(largo.c_str());
    if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0)
        Recusar(arquivo, "é uma pasta, não um arquivo de imagem.");
    const vcl::TScopedKernelHandle arquivoAberto(CreateFileW(
        largo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!arquivoAberto)
        Recusar(arquivo, "o arquivo não pôde ser aberto.");
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const std::size_t lidos = bytes.size();
        bytes.resize(lidos + kBlocoDeLeitura);
        DWORD agora = 0;
        if (!ReadFile(arquivoAberto.Get(), bytes.data() + lidos, kBlocoDeLeitura, &agora, nullptr))
            Recusar(arquivo, "o arquivo não pôde ser lido.");
        bytes.resize(lidos + agora);
        if (agora == 0)
            return bytes;
        if (bytes.size() > kMaiorArquivoDoLogotipo)
            Recusar(arquivo, "o arquivo passa de 20 MB.");
    }
}

void LiberarImagem(GpBitmap* imagem) noexcept {
    GdipDisposeImage(imagem);
}

void EncerrarGdiPlus(ULONG_PTR sessao) noexcept {
    GdiplusShutdown(sessao);
}

using TSessaoDoGdiPlus = vcl::TScopedHandle<ULONG_PTR, EncerrarGdiPlus>;
using TImagemDoGdiPlus = vcl::TScopedHandle<GpBitmap*, LiberarImagem>;

// The decoded pixels as 32-bit ARGB, row by row from the top.
TLogotipo Decodificar(const std::string& arquivo, const std::vector<std::uint8_t>& bytes) {
    const GdiplusStartupInput entrada;
    ULONG_PTR sessao = 0;
    if (GdiplusStartup(&sessao, &entrada, nullptr) != Ok)
        vcl::RaiseOutOfResources();
    const TSessaoDoGdiPlus sessaoAberta(sessao);

    vcl::TComPtr<IStream> fluxo;
    {
        IStream* criado = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &criado)))
            vcl::RaiseOutOfResources();
        fluxo.Reset(criado);
    }
    ULONG escritos = 0;
    if (FAILED(fluxo.Get()->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &escritos)) ||
        escritos != bytes.size())
        vcl::RaiseOutOfResources();
    const LARGE_INTEGER inicio{};
    fluxo.Get()->Seek(inicio, STREAM_SEEK_SET, nullptr);

    GpBitmap* lida = nullptr;
    if (GdipCreateBitmapFromStream(fluxo.Get(), &lida) != Ok || lida == nullptr)
        Recusar(arquivo, "não é uma imagem PNG, JPEG, GIF ou BMP que se possa ler.");
    const TImagemDoGdiPlus imagem(lida);
    UINT largura = 0, altura = 0;
    GdipGetImageWidth(imagem.Get(), &largura);
    GdipGetImageHeight(imagem.Get(), &altura);
    if (largura == 0 || altura == 0)
        Recusar(arquivo, "a imagem não tem pixels.");
    if (largura > kMaiorLadoDoLogotipo || altura > kMaiorLadoDoLogotipo)
        Recusar(arquivo, vcl::Format("a imagem tem %u × %u pixels.", largura, altura));

    TLogotipo logotipo;
    logotipo.largura = static_cast<int>(largura);
    logotipo.altura = static_cast<int>(altura);
    const std::size_t pixels = std::size_t{largura} * altura;
    std::vector<std::uint8_t> argb(pixels * 4);
    const GpRect tudo(0, 0, static_cast<INT>(largura), static_cast<INT>(altura));
    BitmapData dados{};
    dados.Width = largura;
    dados.Height = altura;
    dados.Stride = static_cast<INT>(largura * 4);
    dados.PixelFormat = PixelFormat32bppARGB;
    dados.Scan0 = argb.data();
    if (GdipBitmapLockBits(imagem.Get(), &tudo, ImageLockModeRead | ImageLockModeUserInputBuf,
                           PixelFormat32bppARGB, &dados) != Ok)
        Recusar(arquivo, "os pixels da imagem não puderam ser lidos.");
    GdipBitmapUnlockBits(imagem.Get(), &dados);

    logotipo.rgb.resize(pixels * 3);
    const std::size_t linhaDib = (std::size_t{largura} * 3 + 3) / 4 * 4;
    logotipo.sobreBranco.resize(linhaDib * altura);
    logotipo.opacidade.resize(pixels);
    bool opaca = true;
    // Row by row, so that no pixel costs a division to find its row; through
    // the buffers' own pointers, which the bytes written cannot move (as
    // vectors' elements the compiler would read them again at every byte).
    const std::uint8_t* origem = argb.data();
    std::uint8_t* rgb = logotipo.rgb.data();
    std::uint8_t* opacidade = logotipo.opacidade.data();
    for (std::size_t linha = 0; linha < altura; ++linha) {
        std::uint8_t* dib = logotipo.sobreBranco.data() + linha * linhaDib;
        for (std::size_t coluna = 0; coluna < largura; ++coluna, origem += 4, dib += 3) {
            // Little-endian ARGB: blue, green, red, alpha; the DIB is blue,
            // green, red too.
            const unsigned alfa = origem[3];
            opaca = opaca && alfa == 255;
            *opacidade++ = static_cast<std::uint8_t>(alfa);
            *rgb++ = origem[2];
            *rgb++ = origem[1];
            *rgb++ = origem[0];
            if (alfa == 255) {
                std::memcpy(dib, origem, 3);
                continue;
            }
            const unsigned branco = 255 * (255 - alfa) + 127;
            for (int c = 0; c < 3; ++c)
                dib[c] = static_cast<std::uint8_t>((origem[c] * alfa + branco) / 255);
        }
    }
    if (opaca)
        logotipo.opacidade.clear();
    return logotipo;
}

} // namespace

TLogotipo LerLogotipo(const std::string& arquivo) {
    return Decodificar(arquivo, BytesDoArquivo(arquivo));
}

std::shared_ptr<const TLogotipo> LogotipoDasOpcoes(const TOpcoesDaFolha& opcoes) {
    if (opcoes.logo.empty())
        return nullptr;
    return std::make_shared<const TLogotipo>(LerLogotipo(opcoes.logo));
}
