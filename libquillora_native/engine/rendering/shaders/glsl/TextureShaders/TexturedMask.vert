uniform highp mat4 view;
attribute highp vec2 position;
attribute mediump vec2 textureCoord;
attribute lowp vec4 colorFilter;
varying mediump vec2 v_texCoord;
varying lowp vec4 v_colorFilter;

void main() {
  v_texCoord = textureCoord;
  v_colorFilter = colorFilter;
  gl_Position = view * vec4(position, 0.0, 1.0);
}
