// GeometryUtil: the polygon, polyline and road writers for Java. Indices,
// counts and ranges from Java are checked before anything is written; a bad
// one raises ArrayIndexOutOfBoundsException. A call the writers refuse (a
// value that is not finite, a builder's budget) writes nothing, logs one line
// and returns 0 where the native returns a count.
#include <jni.h>

#include <cmath>
#include <vector>

#include "jni/jni_support.h"
#include "jni/vertex_data_builder.h"
#include "map/internal/vector/gl/polygon_vertices.h"
#include "map/internal/vector/gl/road_vertices.h"
#include "map/internal/vector/gl/vertex_record.h"

namespace vzd_map {
namespace {

// Handed to RegisterClass by nativeInitClass below.
jweak g_class = nullptr;

// Names this class in the refusals that are logged here and in the commit of a group of outlines.
constexpr char kEntry[] = "GeometryUtil";

// The builder is only borrowed: nothing here deletes it. Handle 0 becomes null.
VertexDataBuilder* FromHandle(jlong handle) {
  return reinterpret_cast<VertexDataBuilder*>(static_cast<intptr_t>(handle));
}

// The corners of a triangle list, or false with the exception raised.
bool Corners(JNIEnv* env, const IntElements& indices, int32_t coord_count,
             std::vector<int32_t>* corners) {
  // coord_count is the number of ints, two to a point, so callers pass c.size() and not the number
  // of points. The corners are gathered before any vertex is written, which keeps a bad index from
  // leaving half a polygon behind.
  if (TriangleCorners(indices.data(), indices.size(), coord_count, corners)) return true;
  ThrowOutOfRange(env, "triangle index beyond the points");
  return false;
}

void NativeAddPolygon(JNIEnv* env, jclass, jintArray coords, jintArray indices, jint origin_x,
                      jint origin_y, jboolean reverse, jbyte style, jlong fill, jlong second) {
  IntElements c(env, coords);
  // A missing coordinate array makes the call a quiet no-op; no exception is raised here.
  if (!c.present()) return;
  IntElements i(env, indices);
  std::vector<int32_t> corners;
  if (!Corners(env, i, c.size(), &corners)) return;
  // A Java byte is signed, so the cast brings a style back to 0 .. 255: -1 becomes 255.
  AddPolygon(c.data(), corners, origin_x, origin_y, IsSet(reverse), static_cast<uint8_t>(style),
             FromHandle(fill), FromHandle(second));
}

// Like the writer above, but with a full colour for each of the two builders in place of one style
// byte.
void NativeAddIndexedPolygon(JNIEnv* env, jclass, jintArray coords, jintArray indices,
                             jint origin_x, jint origin_y, jboolean reverse, jint fill_colour,
                             jint second_colour, jlong fill, jlong second) {
  IntElements c(env, coords);
  if (!c.present()) return;
  IntElements i(env, indices);
  std::vector<int32_t> corners;
  if (!Corners(env, i, c.size(), &corners)) return;
  AddIndexedPolygon(c.data(), corners, origin_x, origin_y, IsSet(reverse),
                    static_cast<uint32_t>(fill_colour), static_cast<uint32_t>(second_colour),
                    FromHandle(fill), FromHandle(second));
}

// Calls write(coords, count) for every outline after checking them all, as
// one write into `builder`.
template <typename Write>
void ForEachOutline(JNIEnv* env, jobjectArray polylines, jintArray counts,
                    VertexDataBuilder* builder, Write write) {
  IntElements n(env, counts);
  if (polylines == nullptr || !n.present()) return;
  const jsize lines = env->GetArrayLength(polylines);
  // Fewer counts than polylines is fine: the outlines without a count are ignored.
  if (n.size() > lines) {
    ThrowOutOfRange(env, "more point counts than polylines");
    return;
  }
  // The first pass only checks. All counts have to pass before the second pass writes, so an
  // exception never follows a partly written group.
  for (int32_t i = 0; i < n.size(); ++i) {
    jintArray line = static_cast<jintArray>(env->GetObjectArrayElement(polylines, i));
    // Two ints make a point, so an array of 7 holds 3. A null outline holds none and is accepted
    // only with a count of 0.
    const int64_t available = line == nullptr ? 0 : env->GetArrayLength(line) / 2;
    // Each element read adds a local reference, and those would otherwise pile up until the native
    // returns; a long list could exhaust the table.
    if (line != nullptr) env->DeleteLocalRef(line);
    if (n[i] < 0 || n[i] > available) {
      // Returning at once matters, because most JNI calls must not be made while an exception is
      // pending.
      ThrowOutOfRange(env, "point count beyond its polyline");
      return;
    }
  }
  // Opened only after the checks and committed once at the end, so that the outlines stand or fall
  // together. The loop stops early when a write has been refused.
  VertexWrite all(builder);
  for (int32_t i = 0; i < n.size() && !all.refused(); ++i) {
    jintArray line = static_cast<jintArray>(env->GetObjectArrayElement(polylines, i));
    {
      // The inner block ends the life of c before the local reference to its array is deleted.
      IntElements c(env, line);
      if (c.present()) write(c.data(), n[i]);
    }
    if (line != nullptr) env->DeleteLocalRef(line);
  }
  all.Commit(kEntry);
}

void NativeAddPolyEdges(JNIEnv* env, jclass, jobjectArray polylines, jintArray counts,
                        jint origin_x, jint origin_y, jbyte style, jlong handle) {
  VertexDataBuilder* builder = FromHandle(handle);
  // Checked here because ForEachOutline opens its write on the builder without testing it.
  if (builder == nullptr) return;
  ForEachOutline(env, polylines, counts, builder, [&](const int32_t* coords, int32_t count) {
    AddPolyEdges(coords, count, origin_x, origin_y, static_cast<uint8_t>(style), builder);
  });
}

void NativeAddPolygonEdges(JNIEnv* env, jclass, jobjectArray polylines, jintArray counts,
                           jint origin_x, jint origin_y, jint colour, jlong handle) {
  VertexDataBuilder* builder = FromHandle(handle);
  if (builder == nullptr) return;
  ForEachOutline(env, polylines, counts, builder, [&](const int32_t* coords, int32_t count) {
    AddPolygonEdges(coords, count, origin_x, origin_y, static_cast<uint32_t>(colour), builder);
  });
}

// Shared by the int and float writers, which differ only in how they produce the positions.
// coord_count is the number of floats, two to a point.
void AreaPolygon(JNIEnv* env, const std::vector<float>& positions, int32_t coord_count,
                 jfloatArray texture, jintArray indices, jboolean reverse, jbyte style,
                 VertexDataBuilder* builder) {
  IntElements i(env, indices);
  std::vector<int32_t> corners;
  if (!Corners(env, i, coord_count, &corners)) return;
  FloatElements t(env, texture);
  // A null or empty texture array both mean a polygon without texture coordinates, which is not an
  // error.
  const float* tex = t.size() > 0 ? t.data() : nullptr;
  // The check goes by the corners in use, so the triangle indices have to be resolved first.
  if (tex != nullptr && !TextureCoversCorners(t.size(), corners)) {
    ThrowOutOfRange(env, "texture coordinates missing for a point");
    return;
  }
  AddAreaPolygon(positions, tex, t.size(), corners, IsSet(reverse), static_cast<uint8_t>(style),
                 builder);
}

// The unnamed byte array and the last two longs belong to the Java signature but are not used.
void NativeAddAreaPolygon(JNIEnv* env, jclass, jintArray coords, jfloatArray texture,
                          jintArray indices, jbyteArray, jint origin_x, jint origin_y,
                          jboolean reverse, jbyte style, jlong handle, jlong, jlong) {
  VertexDataBuilder* builder = FromHandle(handle);
  IntElements c(env, coords);
  if (builder == nullptr || !c.present()) return;
  std::vector<float> positions(c.size());
  // With an odd count the last value has no partner: the loop stops before it and its position
  // stays 0.
  for (int32_t k = 0; k + 1 < c.size(); k += 2) {
    // Subtracting as integers before the conversion keeps small distances exact. 100000001 -
    // 100000000 is 1, but as floats both numbers would be 100000000 and the difference 0.
    positions[k] = static_cast<float>(WrappingSub(c[k], origin_x));
    positions[k + 1] = static_cast<float>(WrappingSub(c[k + 1], origin_y));
  }
  AreaPolygon(env, positions, c.size(), texture, indices, reverse, style, builder);
}

// The two unnamed ints stand where the int version has its origin. They are ignored, so the
// coordinates are used as given.
void NativeAddAreaPolygonFloat(JNIEnv* env, jclass, jfloatArray coords, jfloatArray texture,
                               jintArray indices, jbyteArray, jint, jint, jboolean reverse,
                               jbyte style, jlong handle, jlong, jlong) {
  VertexDataBuilder* builder = FromHandle(handle);
  FloatElements c(env, coords);
  if (builder == nullptr || !c.present()) return;
  const std::vector<float> positions(c.data(), c.data() + c.size());
  AreaPolygon(env, positions, c.size(), texture, indices, reverse, style, builder);
}

void NativeAddExtrudedPolyline(JNIEnv* env, jclass, jintArray coords, jint point_count,
                               jfloat half_width, jint origin_x, jint origin_y,
                               jfloat length_scale, jfloat fixed_along, jboolean accumulate,
                               jlong handle) {
  VertexDataBuilder* builder = FromHandle(handle);
  IntElements c(env, coords);
  if (builder == nullptr || !c.present()) return;
  // An array of 7 ints holds 3 points, so a point count of 4 raises the exception.
  if (point_count > c.size() / 2) {
    ThrowOutOfRange(env, "point count beyond the coordinates");
    return;
  }
  AddExtrudedPolyline(c.data(), point_count, half_width, origin_x, origin_y, length_scale,
                      fixed_along, IsSet(accumulate), builder);
}

// --- Roads ---

std::vector<RoadPoint> IntRoadPoints(const IntElements& c, int32_t origin_x, int32_t origin_y,
                                     int32_t begin, int32_t end) {
  std::vector<RoadPoint> points;
  for (int32_t i = begin; i < end; ++i) {
    // The origin is taken off before the conversion to float, so nearby points far from zero stay
    // distinct.
    points.push_back({static_cast<float>(WrappingSub(c[2 * i], origin_x)),
                      static_cast<float>(WrappingSub(c[2 * i + 1], origin_y))});
  }
  return points;
}

// Mode 1 is the float layout and every other value the compact one. CopyRoads tests the mode in
// the same way to find its offsets, so the two have to agree.
RoadLayout LayoutOfMode(jint mode) { return mode == 1 ? RoadLayout::kFloat : RoadLayout::kCompact; }

// Shared by the two single-run writers: with `colours` null and `sampled`
// set, the sampler runs once per piece over the whole polyline.
jint ExtrudedRoads(JNIEnv* env, jint mode, jintArray coords, jintArray breaks, jint origin_x,
                   jint origin_y, jfloat offset, jint start_cap, jint end_cap, jint run_value,
                   bool sampled, jfloat spacing_factor, jfloat spacing, jint style,
                   const RoadColourWords* colours, jlong handle) {
  VertexDataBuilder* builder = FromHandle(handle);
  IntElements c(env, coords);
  if (builder == nullptr || !c.present()) return 0;
  // A trailing unpaired int is dropped by the division.
  const int32_t n = c.size() / 2;
  IntElements b(env, breaks);
  // The breaks index into the points, so they are checked before the pieces are cut and nothing is
  // written for a bad one.
  if (!RoadBreaksWithin(b.data(), b.size(), n)) {
    ThrowOutOfRange(env, "break beyond the points");
    return 0;
  }
  // The single run has the limit n, so one offset, value and spacing factor hold for the whole
  // polyline however many pieces the breaks make.
  return AddRoadPieces(IntRoadPoints(c, origin_x, origin_y, 0, n), b.data(), b.size(),
                       {n, run_value, offset, spacing_factor}, start_cap, end_cap,
                       LayoutOfMode(mode), sampled, spacing, static_cast<uint8_t>(style), colours,
                       builder);
}

// The first int and the second of the three spacing floats are accepted from Java but unused.
// Passing null for the colours selects vertices without colour words.
jint NativeAddExtrudedRoads(JNIEnv* env, jclass, jint, jint mode, jintArray coords,
                            jintArray breaks, jint origin_x, jint origin_y, jfloat offset,
                            jint start_cap, jint end_cap, jint run_value, jboolean sampled,
                            jfloat spacing_factor, jfloat, jfloat spacing, jint style,
                            jlong handle) {
  return ExtrudedRoads(env, mode, coords, breaks, origin_x, origin_y, offset, start_cap, end_cap,
                       run_value, IsSet(sampled), spacing_factor, spacing, style, nullptr, handle);
}

// Reads four widths, or raises the exception (fewer than four) or logs the
// refusal (one not finite).
bool Widths(JNIEnv* env, jfloatArray widths, RoadColourWords* words) {
  FloatElements w(env, widths);
  // Values beyond the fourth are ignored.
  if (w.size() < 4) {
    ThrowOutOfRange(env, "fewer than four widths");
    return false;
  }
  // All four are tested before words is filled, so a refusal leaves it untouched and the caller
  // returns without writing.
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(w[i])) {
      LogRefusal(kEntry, "width is not finite");
      return false;
    }
  }
  *words = ColourWordsOfWidths(w.data());
  return true;
}

jint NativeAddExtrudedRoadsWithWidths(JNIEnv* env, jclass, jint, jint mode, jintArray coords,
                                      jintArray breaks, jint origin_x, jint origin_y,
                                      jfloat offset, jint start_cap, jint end_cap, jint run_value,
                                      jint style, jfloatArray widths, jboolean, jlong handle) {
  // Comes before the widths are read, so a call that has nothing to write returns 0 without
  // raising an exception for a short width array.
  if (handle == 0 || coords == nullptr) return 0;
  RoadColourWords words;
  if (!Widths(env, widths, &words)) return 0;
  // Roads with widths are never sampled here, so a spacing factor of 1 and a spacing of 0 fill
  // those places.
  return ExtrudedRoads(env, mode, coords, breaks, origin_x, origin_y, offset, start_cap, end_cap,
                       run_value, false, 1.0f, 0.0f, style, &words, handle);
}

// The run list of the multi-segment writers: one run per limit, or one run
// over the whole road without limits. False (exception raised) when a per-run
// array is shorter than the limits.
bool MultiRuns(JNIEnv* env, jintArray limits, jfloatArray offsets, jintArray values,
               jfloatArray factors, bool need_factors, int32_t point_count,
               std::vector<RoadRun>* runs) {
  IntElements l(env, limits);
  FloatElements o(env, offsets);
  IntElements v(env, values);
  FloatElements f(env, factors);
  // Without limits there is still one run, and its limit is the point count.
  const int32_t count = l.size() > 0 ? l.size() : 1;
  // An array may be missing only when there are no limits. Three limits with two offsets raise the
  // exception; no limits and no offsets give one run with offset 0.
  if ((o.size() > 0 || l.size() > 0) && o.size() < count) {
    ThrowOutOfRange(env, "fewer run offsets than runs");
    return false;
  }
  if ((v.size() > 0 || l.size() > 0) && v.size() < count) {
    ThrowOutOfRange(env, "fewer run values than runs");
    return false;
  }
  // Factors are required only for sampled roads. Otherwise a short or missing array is filled up
  // with 1 for each run.
  if (need_factors && f.size() < count) {
    ThrowOutOfRange(env, "fewer spacing factors than runs");
    return false;
  }
  // Runs are appended, so the caller has to pass an empty list.
  for (int32_t k = 0; k < count; ++k) {
    runs->push_back({l.size() > 0 ? l[k] : point_count, v.size() > 0 ? v[k] : 0,
                     o.size() > 0 ? o[k] : 0.0f, f.size() > k ? f[k] : 1.0f});
  }
  return true;
}

jint NativeAddExtrudedMultiSegmentRoads(JNIEnv* env, jclass, jint, jint mode, jintArray coords,
                                        jintArray limits, jint origin_x, jint origin_y,
                                        jfloatArray offsets, jint start_cap, jint end_cap,
                                        jintArray values, jboolean sampled, jfloatArray factors,
                                        jfloat, jfloat spacing, jint style, jlong handle) {
  VertexDataBuilder* builder = FromHandle(handle);
  IntElements c(env, coords);
  if (builder == nullptr || !c.present()) return 0;
  const int32_t n = c.size() / 2;
  std::vector<RoadRun> runs;
  // The run arrays are checked before the points are copied; on false the exception is already
  // raised and 0 is only a placeholder for Java.
  if (!MultiRuns(env, limits, offsets, values, factors, IsSet(sampled), n, &runs)) return 0;
  const std::vector<RoadPoint> points = IntRoadPoints(c, origin_x, origin_y, 0, n);
  // A sampled road takes neither caps nor the mode, so those arguments have an effect only in the
  // second branch.
  const bool written =
      IsSet(sampled) ? AddSampledRoad(points, runs, spacing, static_cast<uint8_t>(style), builder)
                     : AddRoadStrip(points, runs, start_cap, end_cap, LayoutOfMode(mode),
                                    static_cast<uint8_t>(style), nullptr, builder);
  // The answer is 1 or 0 for written or not, unlike the single-run writers, which pass on a count.
  return written ? 1 : 0;
}

jint NativeAddMultiSegmentRoads(JNIEnv* env, jclass, jint, jfloatArray coords, jintArray limits,
                                jint origin_x, jint origin_y, jfloatArray offsets,
                                jint start_cap, jint end_cap, jintArray values, jint style,
                                jboolean, jlong handle) {
  VertexDataBuilder* builder = FromHandle(handle);
  FloatElements c(env, coords);
  if (builder == nullptr || !c.present()) return 0;
  const int32_t n = c.size() / 2;
  std::vector<RoadRun> runs;
  // Null factors with need_factors false give every run the factor 1, since this writer has no
  // sampled form.
  if (!MultiRuns(env, limits, offsets, values, nullptr, false, n, &runs)) return 0;
  const float ox = static_cast<float>(origin_x);
  const float oy = static_cast<float>(origin_y);
  std::vector<RoadPoint> points;
  for (int32_t i = 0; i < n; ++i) {
    // A NaN or an infinity is refused with a log line, not an exception. The points are gathered
    // first, so a bad one late in the road still leaves the builder unchanged.
    if (!std::isfinite(c[2 * i]) || !std::isfinite(c[2 * i + 1])) {
      LogRefusal(kEntry, "road coordinate is not finite");
      return 0;
    }
    points.push_back({c[2 * i] - ox, c[2 * i + 1] - oy});
  }
  // The coordinates arrive as floats and are always written in the float layout; there is no mode
  // to choose another.
  return AddRoadStrip(points, runs, start_cap, end_cap, RoadLayout::kFloat,
                      static_cast<uint8_t>(style), nullptr, builder)
             ? 1
             : 0;
}

// Copies road objects already in the builder, giving the copies another style and, when colours
// are passed, other colour words.
void CopyRoads(JNIEnv* env, jint mode, bool sampled, jint first, jint count, jint style,
               const RoadColourWords* colours, jlong handle) {
  VertexDataBuilder* builder = FromHandle(handle);
  if (builder == nullptr) return;
  // Sampled roads use the longer layout whatever the mode says. The mode and sampled flag
  // therefore have to be those the roads were written with, or the offsets below would hit other
  // parts of the vertex.
  const bool compact = !sampled && mode != 1;
  const int style_offset = compact ? 6 : 14;
  const int colour_offset = compact ? 12 : 20;
  // The range is checked against the objects in the builder before any of them is copied.
  if (!RoadObjectsExist(first, count, *builder)) {
    ThrowOutOfRange(env, "road objects beyond the builder's");
    return;
  }
  // For sampled roads the colours are dropped even when the caller supplied widths; only the style
  // changes.
  CopyRoadObjects(first, count, static_cast<uint8_t>(style), style_offset,
                  sampled ? nullptr : colours, colour_offset, builder);
}

void NativeCopyExtrudedRoads(JNIEnv* env, jclass, jint, jint mode, jboolean sampled, jint first,
                             jint count, jint style, jlong handle) {
  CopyRoads(env, mode, IsSet(sampled), first, count, style, nullptr, handle);
}

void NativeCopyExtrudedRoadsWithWidths(JNIEnv* env, jclass, jint, jint mode, jboolean sampled,
                                       jint first, jint count, jint style, jfloatArray widths,
                                       jlong handle) {
  RoadColourWords words;
  // The widths are read before the handle is tested, so a short array raises the exception even
  // for handle 0. The writer that adds roads with widths does it the other way round.
  if (!Widths(env, widths, &words)) return;
  CopyRoads(env, mode, IsSet(sampled), first, count, style, &words, handle);
}

const JNINativeMethod kMethods[] = {
    VZD_MAP_NATIVE("nativeAddExtrudedRoads", "(II[I[IIIFIIIZFFFIJ)I", NativeAddExtrudedRoads),
    VZD_MAP_NATIVE("nativeAddExtrudedMultiSegmentRoads", "(II[I[III[FII[IZ[FFFIJ)I",
                   NativeAddExtrudedMultiSegmentRoads),
    VZD_MAP_NATIVE("nativeAddMultiSegmentRoads", "(I[F[III[FII[IIZJ)I",
                   NativeAddMultiSegmentRoads),
    VZD_MAP_NATIVE("nativeCopyExtrudedRoads", "(IIZIIIJ)V", NativeCopyExtrudedRoads),
    VZD_MAP_NATIVE("nativeCopyExtrudedRoadsWithWidths", "(IIZIII[FJ)V",
                   NativeCopyExtrudedRoadsWithWidths),
    VZD_MAP_NATIVE("nativeAddExtrudedRoadsWithWidths", "(II[I[IIIFIIII[FZJ)I",
                   NativeAddExtrudedRoadsWithWidths),
    VZD_MAP_NATIVE("nativeAddExtrudedPolyline", "([IIFIIFFZJ)V", NativeAddExtrudedPolyline),
    VZD_MAP_NATIVE("nativeAddIndexedPolygon", "([I[IIIZIIJJ)V", NativeAddIndexedPolygon),
    VZD_MAP_NATIVE("nativeAddPolygon", "([I[IIIZBJJ)V", NativeAddPolygon),
    VZD_MAP_NATIVE("nativeAddAreaPolygon", "([I[F[I[BIIZBJJJ)V", NativeAddAreaPolygon),
    VZD_MAP_NATIVE("nativeAddAreaPolygonFloat", "([F[F[I[BIIZBJJJ)V", NativeAddAreaPolygonFloat),
    VZD_MAP_NATIVE("nativeAddPolygonEdges", "([[I[IIIIJ)V", NativeAddPolygonEdges),
    VZD_MAP_NATIVE("nativeAddPolyEdges", "([[I[IIIBJ)V", NativeAddPolyEdges),
};

}  // namespace
}  // namespace vzd_map

// Found by the JVM through its exported name, which spells out the Java package and class. It
// binds the table above, so Java has to call it before any other native of the class.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_internal_vector_gl_GeometryUtil_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  return vzd_map::RegisterClass(env, clazz, &vzd_map::g_class, vzd_map::kMethods,
                                "map/internal/vector/gl/GeometryUtil_jni");
}
