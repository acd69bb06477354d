(define (problem fx) (:domain fixed) (:init (at 3 (f))) (:goal (and (f) (g))))
