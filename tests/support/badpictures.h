#pragma once
// Pictures whose frame lies about their length, as a shared or imported
// database could store them, and the measure of what decoding one costs:
// time and the peak memory of a child process that does nothing else.
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QtEndian>

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace badpictures {

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data, quint32 declared)
{
    QByteArray out(4, '\0');
    qToBigEndian(declared, out.data());
    const quint32 crc = crc32(type + data);
    QByteArray tail(4, '\0');
    qToBigEndian(crc, tail.data());
    return out + type + data + tail;
}

// 101 bytes: a 1 by 1 grey PNG whose "tEXt" chunk says it holds
// 2,000,000,000 bytes. The header's CRC is right, so a reader gets as far
// as the text chunk.
inline QByteArray overrunPng()
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(1), ihdr.data());
    qToBigEndian(quint32(1), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth; colour type 0 (grey)
    const QByteArray idat = qCompress(QByteArray(2, '\0')).mid(4); // the zlib stream
    QByteArray text = QByteArrayLiteral("Comment") + '\0';
    const QByteArray head = QByteArrayLiteral("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", ihdr, 13);
    const QByteArray end = pngChunk("IDAT", idat, quint32(idat.size())) + pngChunk("IEND", {}, 0);
    text += QByteArray(101 - head.size() - 12 - text.size() - end.size(), 'x');
    return head + pngChunk("tEXt", text, 2000000000u) + end;
}

// A JPEG whose frame header says 5000 by 5000 pixels, cut off in its scan
// data before the end marker: a reader would make the whole 5000 by 5000
// picture (about 100 MB) from the few bytes there are.
inline QByteArray truncatedJpeg()
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 90);
    const qsizetype sof = jpeg.indexOf(QByteArrayLiteral("\xFF\xC0"));
    const qsizetype sos = jpeg.indexOf(QByteArrayLiteral("\xFF\xDA"));
    if (sof < 0 || sos < 0)
        return {};
    qToBigEndian(quint16(5000), jpeg.data() + sof + 5); // height
    qToBigEndian(quint16(5000), jpeg.data() + sof + 7); // width
    const int sosLength = uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]);
    return jpeg.left(sos + 2 + sosLength + 8);
}

struct Cost {
    bool ran = false;     // the child finished by itself
    int exitCode = -1;    // what the work returned
    qint64 ms = -1;       // its time
    long peakGrowthKB = -1; // how far its peak resident size rose above the start
};

// Runs work in a child process (killed after 20 s) and measures it there:
// the child's peak resident size starts at its size at the fork, so the
// growth is what the work itself took, whatever the test process held
// before.
inline Cost measureInChild(const std::function<int()> &work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        close(pipeFds[0]);
        alarm(20);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer t;
        t.start();
        const int code = work();
        const qint64 ms = t.elapsed();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long numbers[2] = {long(ms), after.ru_maxrss - before.ru_maxrss};
        (void)!write(pipeFds[1], numbers, sizeof numbers);
        _exit(code & 0xFF);
    }
    close(pipeFds[1]);
    long numbers[2] = {-1, -1};
    const bool got = read(pipeFds[0], numbers, sizeof numbers) == ssize_t(sizeof numbers);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Cost c;
    c.ran = got && WIFEXITED(status);
    c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.ms = numbers[0];
    c.peakGrowthKB = numbers[1];
    return c;
}

} // namespace badpictures
