(define (problem tnp) (:domain tn) (:init (sun) (at 4 (not (sun))) (at 8 (sun))) (:goal (photo)))
