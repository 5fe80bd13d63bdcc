uniform highp mat4 proj;
attribute highp vec2 position;
attribute mediump vec2 textureCoords;
attribute lowp vec4 sourcecolor;
varying mediump vec2 v_texCoord;
varying lowp vec4 v_color;

void main() {
  v_texCoord = textureCoords;
  v_color = sourcecolor;
  gl_Position = proj * vec4(position, 0.0, 1.0);
}
