// Draws the program's icon from its SVG at the sizes task bars and window switchers ask for, and
// writes them as PNG bytes into a C++ source the program is built with: the program then needs
// no SVG support of its own when it runs.
// Usage: render_icon ICON.svg OUTPUT.cpp

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <string>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128};

QByteArray RenderPng(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

std::string CArray(const QByteArray& bytes) {
    std::string text;
    for (int i = 0; i < bytes.size(); ++i) {
        text += std::to_string(static_cast<unsigned char>(bytes[i])) + ",";
        if (i % 24 == 23) text += "\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer{QString::fromLocal8Bit(argv[1])};
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: not a usable SVG file\n", argv[1]);
        return 1;
    }
    std::string source =
        "// Made by tools/render_icon from the program's SVG icon.\n"
        "#include \"platform/qt/program_icon_data.h\"\n\n"
        "namespace platform::qt {\n";
    std::string table = "const std::vector<IconPicture> kIconPictures = {\n";
    for (int size : kSizes) {
        const QByteArray png = RenderPng(renderer, size);
        if (png.isEmpty()) return 1;
        const std::string name = "kPng" + std::to_string(size);
        source += "static const unsigned char " + name + "[] = {\n" + CArray(png) + "};\n";
        table += "    {" + name + ", sizeof " + name + "},\n";
    }
    source += table + "};\n}  // namespace platform::qt\n";
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out || std::fputs(source.c_str(), out) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
