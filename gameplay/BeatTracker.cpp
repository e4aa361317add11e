#include "gameplay/BeatTracker.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kAnalysisRate = 11025;   // the spectrum needs no more than this for onsets
constexpr double kWindowSeconds = 0.020;  // at least; the window is a power of two
constexpr double kHopSeconds = 0.0029;    // ~345 frames a second: a frame is ~3 ms of a beat
constexpr int kBands = 40;
constexpr double kBandLowHz = 30;
constexpr double kFloorDb = -80;       // below full scale; quieter detail is noise
constexpr double kPriorOctaves = 1.0;  // width of the tempo prior
constexpr double kTightness = 400;     // cost of a beat interval off the period (log ratio squared)
constexpr double kMinSeconds = 3;      // shorter audio holds too few beats to tell a tempo
// The envelope rises a little before the onset reaches the middle of the window; measured on
// the synthesised songs, whose beats are known to the sample.
constexpr double kOnsetLatency = 0.0061;

double Mel(double hz) {
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}
double MelToHz(double mel) {
    return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
}

float Quantile(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    auto at = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

// Largest value within `radius` frames of the (fractional) frame position.
float PeakNear(const std::vector<float>& e, double position, int radius) {
    const auto centre = static_cast<long>(std::lround(position));
    float best = 0;
    for (long i = centre - radius; i <= centre + radius; ++i)
        if (i >= 0 && i < static_cast<long>(e.size())) best = std::max(best, e[static_cast<size_t>(i)]);
    return best;
}

// Value at a fractional lag, linear between neighbours; 0 outside.
double At(const std::vector<double>& v, double x) {
    if (x < 0 || x > static_cast<double>(v.size() - 1)) return 0;
    const auto i = static_cast<size_t>(x);
    if (i + 1 >= v.size()) return v[i];
    const double f = x - static_cast<double>(i);
    return v[i] * (1 - f) + v[i + 1] * f;
}

double FoldBpm(double bpm) {
    if (!(bpm > 0) || !std::isfinite(bpm)) return BeatTracker::kFallbackBpm;
    while (bpm < BeatTracker::kMinBpm) bpm *= 2;
    while (bpm >= BeatTracker::kMaxBpm) bpm /= 2;
    return bpm;
}

}  // namespace

struct BeatTracker::Fft {
    kiss_fftr_cfg cfg = nullptr;
    std::vector<kiss_fft_cpx> out;
    explicit Fft(int n) : cfg(kiss_fftr_alloc(n, 0, nullptr, nullptr)), out(static_cast<size_t>(n / 2 + 1)) {}
    ~Fft() { kiss_fftr_free(cfg); }
};

BeatTracker::BeatTracker(int sampleRate) {
    rate_ = std::max(1, sampleRate);
    decimate_ = std::max(1, static_cast<int>(std::lround(rate_ / kAnalysisRate)));
    const double arate = static_cast<double>(rate_) / decimate_;
    window_ = 64;
    while (window_ < arate * kWindowSeconds) window_ *= 2;
    hop_ = std::max(1, static_cast<int>(std::lround(arate * kHopSeconds)));
    fft_ = std::make_unique<Fft>(window_);
    ring_.assign(static_cast<size_t>(window_), 0.0f);
    frame_.assign(static_cast<size_t>(window_), 0.0f);
    hann_.resize(static_cast<size_t>(window_));
    for (int i = 0; i < window_; ++i)
        hann_[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / window_));
    nextFrame_ = static_cast<size_t>(window_);

    // Triangular mel bands over the spectrum's bins.
    const int bins = window_ / 2 + 1;
    const double nyquist = arate / 2;
    const double m0 = Mel(kBandLowHz), m1 = Mel(nyquist);
    std::vector<double> edges(kBands + 2);
    for (int b = 0; b < kBands + 2; ++b)
        edges[static_cast<size_t>(b)] = MelToHz(m0 + (m1 - m0) * b / (kBands + 1));
    const double binHz = arate / window_;
    for (int b = 0; b < kBands; ++b) {
        const double lo = edges[static_cast<size_t>(b)], mid = edges[static_cast<size_t>(b) + 1],
                     hi = edges[static_cast<size_t>(b) + 2];
        int first = std::max(0, static_cast<int>(std::floor(lo / binHz)));
        int last = std::min(bins - 1, static_cast<int>(std::ceil(hi / binHz)));
        bandOffset_.push_back(bandWeights_.size());
        bandLo_.push_back(first);
        double sum = 0;
        const size_t begin = bandWeights_.size();
        for (int k = first; k <= last; ++k) {
            const double f = k * binHz;
            double w = f < mid ? (f - lo) / std::max(1e-9, mid - lo) : (hi - f) / std::max(1e-9, hi - mid);
            w = std::max(0.0, w);
            bandWeights_.push_back(static_cast<float>(w));
            sum += w;
        }
        // Low bands narrower than a bin still take the nearest bin.
        if (sum <= 0) {
            const int k = std::clamp(static_cast<int>(std::lround(mid / binHz)), 0, bins - 1);
            bandWeights_.resize(begin);
            bandLo_.back() = k;
            last = k;
            bandWeights_.push_back(1.0f);
            sum = 1;
        }
        for (size_t i = begin; i < bandWeights_.size(); ++i) bandWeights_[i] /= static_cast<float>(sum);
        bandHi_.push_back(last);
    }
    bands_.assign(kBands, 0.0f);
    bandsPrev_.assign(kBands, 0.0f);
}

BeatTracker::~BeatTracker() = default;

double BeatTracker::FrameRate() const {
    return static_cast<double>(rate_) / decimate_ / hop_;
}

double BeatTracker::SecondsFed() const {
    return static_cast<double>(inputSamples_) / rate_;
}

void BeatTracker::Feed(const float* mono, size_t count) {
    inputSamples_ += count;
    for (size_t i = 0; i < count; ++i) {
        const float x = std::isfinite(mono[i]) ? std::clamp(mono[i], -1.0f, 1.0f) : 0.0f;
        accum_ += x;
        if (++accumCount_ < decimate_) continue;
        // A box average ahead of the decimation: a plain low-pass is enough for onsets.
        ring_[written_ % ring_.size()] = static_cast<float>(accum_ / decimate_);
        accum_ = 0;
        accumCount_ = 0;
        ++written_;
        if (written_ >= nextFrame_) {
            Frame();
            nextFrame_ += static_cast<size_t>(hop_);
        }
    }
}

void BeatTracker::Frame() {
    const size_t n = ring_.size();
    const size_t first = written_ % n;  // oldest sample
    for (size_t i = 0; i < n; ++i) frame_[i] = ring_[(first + i) % n] * hann_[i];
    kiss_fftr(fft_->cfg, frame_.data(), fft_->out.data());
    // Full scale: a sine at amplitude 1 gives |X| of about window / 4.
    const double reference = static_cast<double>(window_) * window_ / 16.0;
    const double floor = reference * std::pow(10.0, kFloorDb / 10.0);
    double flux = 0;
    for (int b = 0; b < kBands; ++b) {
        double power = 0;
        const float* w = &bandWeights_[bandOffset_[static_cast<size_t>(b)]];
        for (int k = bandLo_[static_cast<size_t>(b)]; k <= bandHi_[static_cast<size_t>(b)]; ++k, ++w) {
            const kiss_fft_cpx c = fft_->out[static_cast<size_t>(k)];
            power += *w * (static_cast<double>(c.r) * c.r + static_cast<double>(c.i) * c.i);
        }
        const float db = static_cast<float>(10.0 * std::log10(power + floor));
        bands_[static_cast<size_t>(b)] = db;
        if (havePrev_) flux += std::max(0.0f, db - bandsPrev_[static_cast<size_t>(b)]);
    }
    std::swap(bands_, bandsPrev_);
    havePrev_ = true;
    envelope_.push_back(static_cast<float>(flux / kBands));
}

BeatTracker::Result BeatTracker::Finish() {
    Result r;
    r.bpm = kFallbackBpm;
    const double fr = FrameRate();
    const size_t n = envelope_.size();
    if (n < static_cast<size_t>(kMinSeconds * fr)) return r;
    const double frameOffset = (window_ / 2.0) * decimate_ / rate_ + kOnsetLatency;
    auto seconds = [&](double frame) { return frame / fr + frameOffset; };

    // High-pass (minus a moving average over ~1 s) and a light smoothing, then unit deviation.
    const std::vector<float>& raw = envelope_;
    std::vector<double> e(n);
    {
        const auto half = static_cast<long>(fr / 2);
        std::vector<double> prefix(n + 1, 0.0);
        for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + raw[i];
        for (size_t i = 0; i < n; ++i) {
            const long lo = std::max(0L, static_cast<long>(i) - half);
            const long hi = std::min(static_cast<long>(n), static_cast<long>(i) + half + 1);
            e[i] = raw[i] -
                   (prefix[static_cast<size_t>(hi)] - prefix[static_cast<size_t>(lo)]) / double(hi - lo);
        }
        std::vector<double> s(n);
        const double g[5] = {0.06, 0.24, 0.40, 0.24, 0.06};
        for (size_t i = 0; i < n; ++i) {
            double v = 0;
            for (int k = -2; k <= 2; ++k) {
                const long j = std::clamp(static_cast<long>(i) + k, 0L, static_cast<long>(n) - 1);
                v += g[k + 2] * e[static_cast<size_t>(j)];
            }
            s[i] = v;
        }
        e.swap(s);
        double mean = std::accumulate(e.begin(), e.end(), 0.0) / n, var = 0;
        for (double v : e) var += (v - mean) * (v - mean);
        const double sd = std::sqrt(var / n);
        if (!(sd > 1e-9)) return r;  // silence or a constant tone: no onsets at all
        for (double& v : e) v /= sd;
    }

    // Tempo: autocorrelation over the lags of 38-330 BPM, weighted by the prior, with each lag's
    // half and double adding to it so the tempo folds into the playable octave.
    const auto lagOf = [&](double bpm) { return 60.0 * fr / bpm; };
    const auto lagLo = static_cast<size_t>(std::floor(lagOf(330)));
    const auto lagHi = std::min(n - 1, static_cast<size_t>(std::ceil(lagOf(38))));
    std::vector<double> ac(lagHi + 2, 0.0);
    for (size_t lag = lagLo; lag <= lagHi; ++lag) {
        double sum = 0;
        for (size_t i = 0; i + lag < n; ++i) sum += e[i] * e[i + lag];
        const double w = std::log2(lag / lagOf(120)) / kPriorOctaves;
        ac[lag] = sum / static_cast<double>(n - lag) * std::exp(-0.5 * w * w);
    }
    const double foldLo = lagOf(kMaxBpm), foldHi = lagOf(kMinBpm);
    auto score = [&](double lag) { return At(ac, lag) + 0.5 * At(ac, 2 * lag) + 0.5 * At(ac, lag / 2); };
    double bestLag = foldLo, best = -1e300;
    for (auto lag = static_cast<size_t>(std::ceil(foldLo)); lag <= static_cast<size_t>(foldHi); ++lag) {
        const double v = score(static_cast<double>(lag));
        if (v > best) {
            best = v;
            bestLag = static_cast<double>(lag);
        }
    }
    {
        const double a = score(bestLag - 1), b = best, c = score(bestLag + 1);
        const double d = a - 2 * b + c;
        if (d < 0) bestLag += std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
    }
    const double period = bestLag;

    // Beats: the best chain of onsets spaced about one period apart.
    std::vector<double> cumulative(n);
    std::vector<long> back(n, -1);
    const auto minStep = static_cast<long>(std::floor(period / 2)),
               maxStep = static_cast<long>(std::ceil(2 * period));
    std::vector<double> cost(static_cast<size_t>(maxStep + 1), 0.0);
    for (long d = std::max(1L, minStep); d <= maxStep; ++d) {
        const double l = std::log(d / period);
        cost[static_cast<size_t>(d)] = kTightness * l * l;
    }
    for (size_t t = 0; t < n; ++t) {
        double bestPrev = 0;  // starting a new chain here
        long from = -1;
        for (long d = std::max(1L, minStep); d <= maxStep && d <= static_cast<long>(t); ++d) {
            const double v = cumulative[t - static_cast<size_t>(d)] - cost[static_cast<size_t>(d)];
            if (v > bestPrev) {
                bestPrev = v;
                from = static_cast<long>(t) - d;
            }
        }
        cumulative[t] = e[t] + bestPrev;
        back[t] = from;
    }
    long end = static_cast<long>(n) - 1;
    for (long t = static_cast<long>(n) - 1; t >= 0 && t >= static_cast<long>(n) - maxStep; --t)
        if (cumulative[static_cast<size_t>(t)] > cumulative[static_cast<size_t>(end)]) end = t;
    std::vector<long> chain;
    for (long t = end; t >= 0; t = back[static_cast<size_t>(t)]) chain.push_back(t);
    std::reverse(chain.begin(), chain.end());
    if (chain.size() < 4) return r;

    // One steady grid through the beats: number them by whole periods, fit a line, drop the
    // beats far off it and fit again.
    std::vector<double> index(chain.size());
    for (size_t j = 1; j < chain.size(); ++j)
        index[j] = index[j - 1] + std::max(1.0, std::round((chain[j] - chain[j - 1]) / period));
    std::vector<bool> keep(chain.size(), true);
    double slope = period, intercept = static_cast<double>(chain[0]);
    size_t inliers = chain.size();
    for (int pass = 0; pass < 3; ++pass) {
        double sn = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t j = 0; j < chain.size(); ++j) {
            if (!keep[j]) continue;
            sn += 1;
            sx += index[j];
            sy += chain[j];
            sxx += index[j] * index[j];
            sxy += index[j] * chain[j];
        }
        const double den = sn * sxx - sx * sx;
        if (sn < 4 || std::fabs(den) < 1e-9) break;
        slope = (sn * sxy - sx * sy) / den;
        intercept = (sy - slope * sx) / sn;
        inliers = 0;
        for (size_t j = 0; j < chain.size(); ++j) {
            keep[j] = std::fabs(chain[j] - (intercept + slope * index[j])) < 0.12 * period;
            inliers += keep[j];
        }
    }
    if (!(slope > period * 0.5) || !(slope < period * 1.5)) slope = period;

    // The grid's points from the start of the audio; the first beat is the first point where
    // the onsets reach a good share of their typical strength on the grid. "Typical" is taken
    // high, since a tempo doubled into range leaves every other point empty.
    const double phase = intercept - slope * std::floor(intercept / slope);
    std::vector<float> onGrid, offGrid;
    for (double p = phase; p < static_cast<double>(n); p += slope) {
        onGrid.push_back(PeakNear(raw, p, 2));
        // A quarter beat off either side: eighth notes between beats, or a tempo halved into
        // range, must not count against the grid.
        offGrid.push_back(0.5f * (PeakNear(raw, p + slope / 4, 2) + PeakNear(raw, p + 3 * slope / 4, 2)));
    }
    const float base = Quantile(raw, 0.5);
    const float typical = Quantile(onGrid, 0.75);
    const float threshold = base + 0.3f * (typical - base);
    size_t first = 0;
    while (first < onGrid.size() && onGrid[first] < threshold) ++first;
    if (first == onGrid.size()) first = 0;

    // Confidence: beats stand out against the midpoints between them, and the chain keeps to
    // one steady grid.
    double on = 0, off = 0;
    for (size_t k = first; k < onGrid.size(); ++k) {
        on += onGrid[k];
        off += offGrid[k];
    }
    const double contrast = on + off > 0 ? (on - off) / (on + off) : 0;
    const double steady = static_cast<double>(inliers) / chain.size();
    r.confidence = std::clamp(contrast / 0.4, 0.0, 1.0) * std::clamp((steady - 0.3) / 0.6, 0.0, 1.0);

    r.bpm = FoldBpm(60.0 * fr / slope);
    // Folding changes the beat length by whole octaves; the grid's phase stays.
    r.firstBeat = std::max(0.0, seconds(phase + slope * static_cast<double>(first)));
    r.beats.reserve(chain.size());
    for (long t : chain) r.beats.push_back(seconds(static_cast<double>(t)));
    return r;
}

BeatTracker::Result BeatTracker::Analyse(const std::vector<float>& mono, int sampleRate) {
    BeatTracker tracker(sampleRate);
    tracker.Feed(mono.data(), mono.size());
    return tracker.Finish();
}
