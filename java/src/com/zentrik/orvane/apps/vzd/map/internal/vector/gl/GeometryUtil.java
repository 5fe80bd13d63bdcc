package com.zentrik.orvane.apps.vzd.map.internal.vector.gl;

/** Vertex writers for polygons, polylines and roads into NativeVertexDataBuilder handles. */
public final class GeometryUtil {
  private GeometryUtil() {}

  public static native boolean nativeInitClass();

  public static native int nativeAddExtrudedRoads(
      int unused, int mode, int[] coords, int[] breaks, int originX, int originY, float offset,
      int startCap, int endCap, int runValue, boolean sampled, float spacingFactor,
      float unusedFloat, float spacing, int style, long builder);

  public static native int nativeAddExtrudedMultiSegmentRoads(
      int unused, int mode, int[] coords, int[] runLimits, int originX, int originY,
      float[] runOffsets, int startCap, int endCap, int[] runValues, boolean sampled,
      float[] runSpacingFactors, float unusedFloat, float spacing, int style, long builder);

  public static native int nativeAddMultiSegmentRoads(
      int unused, float[] coords, int[] runLimits, int originX, int originY, float[] runOffsets,
      int startCap, int endCap, int[] runValues, int style, boolean unusedFlag, long builder);

  public static native void nativeCopyExtrudedRoads(
      int unused, int mode, boolean sampled, int firstObject, int objectCount, int style,
      long builder);

  public static native void nativeCopyExtrudedRoadsWithWidths(
      int unused, int mode, boolean sampled, int firstObject, int objectCount, int style,
      float[] widths, long builder);

  public static native int nativeAddExtrudedRoadsWithWidths(
      int unused, int mode, int[] coords, int[] breaks, int originX, int originY, float offset,
      int startCap, int endCap, int runValue, int style, float[] widths, boolean unusedFlag,
      long builder);

  public static native void nativeAddExtrudedPolyline(
      int[] coords, int pointCount, float halfWidth, int originX, int originY, float lengthScale,
      float fixedAlong, boolean accumulate, long builder);

  public static native void nativeAddIndexedPolygon(
      int[] coords, int[] indices, int originX, int originY, boolean reverse, int fillColour,
      int secondColour, long fillBuilder, long secondBuilder);

  public static native void nativeAddPolygon(
      int[] coords, int[] indices, int originX, int originY, boolean reverse, byte style,
      long fillBuilder, long secondBuilder);

  public static native void nativeAddAreaPolygon(
      int[] coords, float[] textureCoords, int[] indices, byte[] unused, int originX, int originY,
      boolean reverse, byte style, long builder, long unusedBuilder1, long unusedBuilder2);

  public static native void nativeAddAreaPolygonFloat(
      float[] coords, float[] textureCoords, int[] indices, byte[] unused, int originX,
      int originY, boolean reverse, byte style, long builder, long unusedBuilder1,
      long unusedBuilder2);

  public static native void nativeAddPolygonEdges(
      int[][] polylines, int[] pointCounts, int originX, int originY, int colour, long builder);

  public static native void nativeAddPolyEdges(
      int[][] polylines, int[] pointCounts, int originX, int originY, byte style, long builder);
}
