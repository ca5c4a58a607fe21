#include "folha/PintorDaFolha.h"

#include "folha/FonteDaLegenda.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr double kEspessuraDaMarcaMm = 0.1;
constexpr double kTracoDaDobraMm = 3; // a dash of the fold line, and the gap after it
constexpr double kEspacoDaDobraMm = 2;

// The batch's indices of the cards on that page: [primeiro, fim).
std::pair<int, int> CartoesDaPagina(const TLayoutDaFolha& layout, int cartoes, int pagina) {
    // inicio counts from 1, so inicio - 1 places of the first page stay empty and shift every card
    // after them. With inicio 4, 10 places a page and 12 cards, page 0 gives [0, 7) and page 1
    // gives [7, 12): the clamps cut the -3 and the 17.
    const int vazias = layout.Opcoes().inicio - 1;
    const int porPagina = layout.CartoesPorPagina();
    return {std::clamp(pagina * porPagina - vazias, 0, cartoes),
            std::clamp((pagina + 1) * porPagina - vazias, 0, cartoes)};
}

// Another painter seen through a turn of 180° about the page's centre: a
// table tent's upper face, drawn by the same walk as its lower one.
class TPintorGirado final : public TPintorDaFolha {
public:
    TPintorGirado(const TLayoutDaFolha& layout, TPintorDaFolha& pintor)
        : layout_(layout), pintor_(pintor) {}

    void Retangulo(const TRetanguloMm& r) override { pintor_.Retangulo(layout_.Girado(r)); }
    void Linha(const TSegmentoMm& s, double espessuraMm) override {
        const TRetanguloMm r = layout_.Girado({s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1});
        pintor_.Linha({r.x + r.largura, r.y + r.altura, r.x, r.y}, espessuraMm);
    }
    void Texto(const TTextoNaPagina& texto) override {
        TTextoNaPagina girado = texto;
        const TRetanguloMm ponto = layout_.Girado({texto.xMm, texto.baseMm, 0, 0});
        girado.xMm = ponto.x;
        girado.baseMm = ponto.y;
        girado.girado = !texto.girado;
        pintor_.Texto(girado);
    }
    void Imagem(const TLogotipo& logotipo, const TRetanguloMm& onde, bool girado) override {
        pintor_.Imagem(logotipo, layout_.Girado(onde), !girado);
    }
    // The grid turned too, so that the painter's own way of drawing a code
    // draws it.
    void Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) override {
        const int lado = grade.Lado();
        std::vector<std::uint8_t> escuros(static_cast<std::size_t>(lado) *
                                          static_cast<std::size_t>(lado));
        for (int linha = 0; linha < lado; ++linha)
            for (int coluna = 0; coluna < lado; ++coluna)
                escuros[static_cast<std::size_t>((lado - 1 - linha) * lado + (lado - 1 - coluna))] =
                    grade.Escuro(linha, coluna) ? 1 : 0;
        pintor_.Simbolo(TGradeDeModulos(lado, std::move(escuros)), layout_.Girado(codigo));
    }

private:
    const TLayoutDaFolha& layout_;
    TPintorDaFolha& pintor_;
};

void DesenharCartao(const TLayoutDaFolha& layout, const TCartao& cartao, int indice,
                    TPintorDaFolha& pintor) {
    const TLugarDoCartao lugar = layout.Lugar(indice);
    pintor.Simbolo(cartao.grade, lugar.codigo);
    if (const TLogotipo* logotipo = layout.Logotipo())
        pintor.Imagem(*logotipo, lugar.logotipo, false);
    for (const TTextoNaPagina& texto : layout.Textos(indice, cartao))
        pintor.Texto(texto);
}

// The fold as dashes, so that it reads as a line to fold along and not to cut.
void DesenharDobra(const TSegmentoMm& dobra, TPintorDaFolha& pintor) {
    for (double x = dobra.x1; x < dobra.x2; x += kTracoDaDobraMm + kEspacoDaDobraMm)
        pintor.Linha({x, dobra.y1, std::min(x + kTracoDaDobraMm, dobra.x2), dobra.y2},
                     kEspessuraDaMarcaMm);
}

} // namespace

void TPintorDaFolha::Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) {
    // The width alone sets the module's size, so the place must be square for the rows to fill its
    // height. A 20 mm code of 25 modules has 0.8 mm modules, and a run from column 3 up to 6 is
    // 2.4 mm wide.
    const double modulo = codigo.largura / grade.Lado();
    ParaCadaTrechoEscuro(grade, [&](int linha, int inicio, int fim) {
        Retangulo({codigo.x + inicio * modulo, codigo.y + linha * modulo, (fim - inicio) * modulo,
                   modulo});
    });
}

void DesenharPagina(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes, int pagina,
                    TPintorDaFolha& pintor) {
    const int quantos = static_cast<int>(cartoes.size());
    const auto [primeiro, fim] = CartoesDaPagina(layout, quantos, pagina);
    TPintorGirado girado(layout, pintor);
    for (int i = primeiro; i < fim; ++i) {
        const TCartao& cartao = cartoes[static_cast<std::size_t>(i)];
        DesenharCartao(layout, cartao, i, pintor);
        if (layout.Mesa())
            DesenharCartao(layout, cartao, i, girado);
    }
    for (const TSegmentoMm& marca : layout.MarcasDeCorte(pagina, quantos))
        pintor.Linha(marca, kEspessuraDaMarcaMm);
    if (const auto dobra = layout.Dobra(); dobra && fim > primeiro)
        DesenharDobra(*dobra, pintor);
}

void VerificarFolha(const TLayoutDaFolha& layout) {
    if (const auto recusa = layout.Recusa())
        throw EOpcaoInvalida(*recusa);
}

int CaracteresSemDesenho(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes) {
    const TOpcoesDaFolha& opcoes = layout.Opcoes();
    int faltam = 0;
    for (const TCartao& cartao : cartoes)
        for (const auto& [modelo, negrito] :
             {std::pair{&opcoes.titulo, false}, std::pair{&opcoes.destaque, true},
              std::pair{&opcoes.legenda, false}})
            faltam += TFonteDaLegenda::Do(negrito).SemDesenho(Legenda(*modelo, cartao.endereco));
    return faltam;
}
